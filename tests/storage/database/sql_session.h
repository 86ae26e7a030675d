#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/database/test_server.h"

struct st_mysql;

namespace sonvik::test {

/// One row of a result: a value holds the column's bytes, nullopt an SQL NULL.
using Row = std::vector<std::optional<std::string>>;

/// The tests' own plain SQL on the fixture's server, as the administrator, through the client
/// library directly rather than through the code under test. It connects to the fixture's server
/// (or to the server on `port`), with its session's sql_mode set to the empty mode, so that what
/// the tests send means the same whatever mode the server gives new sessions. Failures are test
/// failures.
class SqlSession {
 public:
  /// Connects to `database` (empty: none); a failure is a test failure and leaves it closed.
  explicit SqlSession(const std::string& database, int port = TestServerPort());
  SqlSession(const SqlSession&) = delete;
  SqlSession& operator=(const SqlSession&) = delete;
  ~SqlSession();

  bool IsOpen() const { return handle_ != nullptr; }

  /// Runs `statement`. A failure is a test failure and gives false.
  bool Execute(const std::string& statement);

  /// The rows of the SELECT `statement`; none after a failure, which is a test failure.
  std::vector<Row> Query(const std::string& statement);

  /// The first column of the first row of `statement`, or nullopt for no row or an SQL NULL.
  std::optional<std::string> Value(const std::string& statement);

  /// `bytes` as the literal X'…', which reads the same under every sql_mode.
  static std::string HexLiteral(std::string_view bytes);

 private:
  /// Sends `statement`; a failure is a test failure and gives false.
  bool Send(const std::string& statement);

  st_mysql* handle_ = nullptr;
};

}  // namespace sonvik::test
