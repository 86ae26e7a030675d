#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

/// The bytes of one "?" of a statement. They travel beside the statement's text as a bound binary
/// parameter, so the server never reads them as SQL: no character set, sql_mode or quotation
/// mark can change what the statement does, and in the sessions of CDatabaseConnection (see Open)
/// the column receives them unchanged: an empty one stays empty, never NULL.
using SqlParameter = std::span<const uint8_t>;

/// What CDatabaseConnection::Open found.
enum class ConnectionOpenResult {
  kOpened,
  kNoHandle,       ///< the client library could not make a handle
  kConnectFailed,  ///< the server refused, could not be reached, or the session set-up failed
};

/// One connection to a MySQL server: the owner of the client library's handle, and the one place
/// where statements are sent and results read. A connection serves one thread at a time.
///
/// A statement's text holds only what the library writes itself (names, numbers, the song id, the
/// time of writing): every text and byte that comes from outside is a parameter of it.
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
  /// The session then adds two modes to whatever sql_mode the server gave it (globally, for the
  /// account, or through init_connect): STRICT_ALL_TABLES, so that a value too long for its
  /// column fails the statement instead of being cut (on any table, of any engine), and
  /// NO_AUTO_VALUE_ON_ZERO: an AUTO_INCREMENT column would otherwise take an explicit id 0 as
  /// "choose one", and song 0 would lose its data rows. It removes EMPTY_STRING_IS_NULL, which
  /// turns an empty parameter into NULL: an empty text would read back as no text, and an empty
  /// stream would fail its NOT NULL column. No other mode changes the bytes that these tables
  /// receive or give back: the statements hold no quotation marks but the time text's, no
  /// operators, functions, GROUP BY, UPDATE or fraction of a second, and no CHAR column is read;
  /// the time of writing is a real date, which NO_ZERO_DATE and NO_ZERO_IN_DATE accept.
  /// Anything but kOpened leaves the connection closed, with no handle kept.
  ConnectionOpenResult Open(const char* name, const char* user, const char* password,
                            const char* address);

  /// Closes the connection and frees its handle; nothing when it is not open.
  void Close();

  /// True from a successful Open until Close. A connection that the server dropped stays open
  /// here: its statements fail until the next Open.
  bool IsOpen() const { return handle_ != nullptr; }

  /// Sends `statement` whole, with `parameters` bound to its "?" marks in order. A statement with
  /// parameters is prepared on the server, executed once and closed again before Execute returns,
  /// on every way out, so a connection holds no prepared statement between calls; where the
  /// server can prepare no more (its max_prepared_stmt_count is 0, or other clients hold them
  /// all) it fails with the server's error number and nothing of it runs. Returns kMysqlNoError
  /// on success, else the error number. The connection must be open.
  unsigned int Execute(std::string_view statement, std::span<const SqlParameter> parameters = {});

  /// Sends the SELECT `statement` and keeps the first row of its result in `row` (empty without
  /// a row; further rows are ignored). Returns kMysqlNoError or an error number as Execute; a
  /// SELECT that gives no result set (the connection was lost while the rows came) is a failure.
  /// `row` is empty after a failure. The connection must be open.
  unsigned int SelectFirstRow(std::string_view statement, SqlRow& row);

  /// The AUTO_INCREMENT value of the last statement that Execute ran, all 64 bits.
  uint64_t LastInsertId() const { return lastInsertId_; }

 private:
  unsigned int ExecutePrepared(std::string_view statement,
                               std::span<const SqlParameter> parameters);

  st_mysql* handle_ = nullptr;
  uint64_t lastInsertId_ = 0;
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
