#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql;  // the MySQL client library's connection handle (MYSQL)

namespace sonvik {

/// The error number of a statement that succeeded.
inline constexpr unsigned int kMysqlNoError = 0;
// Server error numbers that the song databases tell apart.
inline constexpr unsigned int kMysqlDuplicateColumnName = 1060;
inline constexpr unsigned int kMysqlDuplicateKeyName = 1061;
inline constexpr unsigned int kMysqlDuplicateEntry = 1062;
inline constexpr unsigned int kMysqlWrongColumnSpecification = 1063;
/// The client library's number for a failure it cannot name; also reported for a SELECT that
/// gives no result set without saying why.
inline constexpr unsigned int kMysqlUnknownClientError = 2000;

/// A class's own result codes for the server's error numbers.
struct ServerErrorCodes {
  uint32_t success;
  uint32_t duplicateColumnName;       ///< 1060
  uint32_t duplicateKeyName;          ///< 1061
  uint32_t duplicateEntry;            ///< 1062
  uint32_t wrongColumnSpecification;  ///< 1063
  uint32_t other;                     ///< any other error number
};

/// The code in `codes` for `error` (codes.success for kMysqlNoError).
uint32_t MapServerError(unsigned int error, const ServerErrorCodes& codes);

/// The columns of one row of a result: a value holds the column's bytes, nullopt an SQL NULL.
/// Empty when the result had no row.
using SqlRow = std::vector<std::optional<std::string>>;

/// What CDatabaseConnection::Open found.
enum class ConnectionOpenResult {
  kOpened,
  kNoHandle,       ///< the client library could not make a handle
  kConnectFailed,  ///< the server refused, could not be reached, or the session set-up failed
};

/// One connection to a MySQL server: the owner of the client library's handle, and the one place
/// where statements are sent and results read. A connection serves one thread at a time.
///
/// Statements are sent with their length, so an escaped byte string may hold NUL (it does on a
/// server in NO_BACKSLASH_ESCAPES mode, where escaping only doubles the quotation mark).
class CDatabaseConnection {
 public:
  CDatabaseConnection() = default;
  CDatabaseConnection(const CDatabaseConnection&) = delete;
  CDatabaseConnection& operator=(const CDatabaseConnection&) = delete;
  ~CDatabaseConnection() { Close(); }

  /// Closes an open connection, then connects to the database `name` on the server `address` as
  /// `user` with `password`. The port is 0 and no socket name is given, so the client library
  /// chooses: port 3306 unless the environment variable MYSQL_TCP_PORT names another (read once
  /// per process, when the client library starts), and for the address "localhost" the socket
  /// file. The password goes to the client library only.
  ///
  /// The session then adds NO_AUTO_VALUE_ON_ZERO to its sql_mode: an AUTO_INCREMENT column would
  /// otherwise take an explicit id 0 as "choose one", and song 0 would lose its data rows.
  /// Anything but kOpened leaves the connection closed, with no handle kept.
  ConnectionOpenResult Open(const char* name, const char* user, const char* password,
                            const char* address);

  /// Closes the connection and frees its handle; nothing when it is not open.
  void Close();

  /// True from a successful Open until Close. A connection that the server dropped stays open
  /// here: its statements fail until the next Open.
  bool IsOpen() const { return handle_ != nullptr; }

  /// Sends `statement` whole. Returns kMysqlNoError on success, else the error number.
  /// The connection must be open.
  unsigned int Execute(std::string_view statement);

  /// Sends the SELECT `statement` and keeps the first row of its result in `row` (empty without
  /// a row; further rows are ignored). Returns kMysqlNoError or an error number as Execute; a
  /// SELECT that gives no result set (the connection was lost while the rows came) is a failure.
  /// `row` is empty after a failure. The connection must be open.
  unsigned int SelectFirstRow(std::string_view statement, SqlRow& row);

  /// The AUTO_INCREMENT value of the last insert, all 64 bits.
  uint64_t LastInsertId() const;

  /// Appends the `length` bytes at `bytes` to `statement`, escaped for a literal between single
  /// quotation marks on this connection: its character set and its server's sql_mode decide the
  /// escaping. The connection must be open. Throws std::bad_alloc when memory runs out.
  void AppendEscaped(std::string& statement, const void* bytes, size_t length) const;

 private:
  st_mysql* handle_ = nullptr;
};

/// One transaction on a connection: Begin starts it, Commit ends it, and an object that goes away
/// after Begin without a successful Commit rolls it back (a failed rollback is left to the
/// server, which rolls back when the connection ends).
class CDatabaseTransaction {
 public:
  explicit CDatabaseTransaction(CDatabaseConnection& connection) : connection_(connection) {}
  CDatabaseTransaction(const CDatabaseTransaction&) = delete;
  CDatabaseTransaction& operator=(const CDatabaseTransaction&) = delete;
  ~CDatabaseTransaction();

  /// kMysqlNoError or the error number of START TRANSACTION.
  unsigned int Begin();
  /// kMysqlNoError or the error number of COMMIT; after a failure the destructor still rolls back.
  unsigned int Commit();

 private:
  CDatabaseConnection& connection_;
  bool open_ = false;
};

}  // namespace sonvik
