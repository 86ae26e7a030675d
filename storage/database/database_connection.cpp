#include "storage/database/database_connection.h"

#include <mysql.h>

namespace sonvik {

namespace {

// Keeps whatever else the server's mode asks for, adds two modes and takes EMPTY_STRING_IS_NULL
// out. Between commas every mode is a whole entry, so the REPLACE cannot take part of another
// name (no combination mode such as ORACLE brings EMPTY_STRING_IS_NULL back); TRIM drops the
// commas at the ends, and the empty entry that an empty mode leaves. A mode named twice counts
// once. The statement holds no empty literal, which EMPTY_STRING_IS_NULL would make NULL while
// it runs; a server that does not know the mode has nothing to remove.
constexpr std::string_view kSessionModes =
    "SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, "
    "',STRICT_ALL_TABLES,NO_AUTO_VALUE_ON_ZERO,'), ',EMPTY_STRING_IS_NULL,', ','))";
constexpr std::string_view kStartTransaction = "START TRANSACTION";
constexpr std::string_view kCommit = "COMMIT";
constexpr std::string_view kRollback = "ROLLBACK";

// Frees a result on every way out.
struct ResultOwner {
  MYSQL_RES* result;
  ~ResultOwner() {
    if (result != nullptr) mysql_free_result(result);
  }
};

// Closes a prepared statement on every way out.
struct StatementOwner {
  MYSQL_STMT* statement;
  ~StatementOwner() {
    if (statement != nullptr) mysql_stmt_close(statement);
  }
};

// The error number of the last call on `handle`, never kMysqlNoError.
unsigned int ErrorOf(MYSQL* handle) {
  const unsigned int error = mysql_errno(handle);
  return error != kMysqlNoError ? error : kMysqlUnknownClientError;
}

unsigned int ErrorOf(MYSQL_STMT* statement) {
  const unsigned int error = mysql_stmt_errno(statement);
  return error != kMysqlNoError ? error : kMysqlUnknownClientError;
}

}  // namespace

uint32_t MapServerError(unsigned int error, const ServerErrorCodes& codes) {
  switch (error) {
    case kMysqlNoError:
      return codes.success;
    case kMysqlDuplicateColumnName:
      return codes.duplicateColumnName;
    case kMysqlDuplicateKeyName:
      return codes.duplicateKeyName;
    case kMysqlDuplicateEntry:
      return codes.duplicateEntry;
    case kMysqlWrongColumnSpecification:
      return codes.wrongColumnSpecification;
    default:
      return codes.other;
  }
}

ConnectionOpenResult CDatabaseConnection::Open(const char* name, const char* user,
                                               const char* password, const char* address) {
  Close();
  MYSQL* handle = mysql_init(nullptr);
  if (handle == nullptr) return ConnectionOpenResult::kNoHandle;
  if (mysql_real_connect(handle, address, user, password, name, 0, nullptr, 0) == nullptr) {
    mysql_close(handle);
    return ConnectionOpenResult::kConnectFailed;
  }
  handle_ = handle;
  if (Execute(kSessionModes) != kMysqlNoError) {
    Close();
    return ConnectionOpenResult::kConnectFailed;
  }
  return ConnectionOpenResult::kOpened;
}

void CDatabaseConnection::Close() {
  if (handle_ != nullptr) {
    mysql_close(handle_);
    handle_ = nullptr;
  }
}

unsigned int CDatabaseConnection::Execute(std::string_view statement,
                                          std::span<const SqlParameter> parameters) {
  if (!parameters.empty()) return ExecutePrepared(statement, parameters);
  if (mysql_real_query(handle_, statement.data(), statement.size()) != 0) return ErrorOf(handle_);
  lastInsertId_ = mysql_insert_id(handle_);
  return kMysqlNoError;
}

unsigned int CDatabaseConnection::ExecutePrepared(std::string_view statement,
                                                  std::span<const SqlParameter> parameters) {
  // A bound buffer of no bytes still needs an address, or it would read as absent.
  static uint8_t nothing = 0;
  const StatementOwner owner{mysql_stmt_init(handle_)};
  if (owner.statement == nullptr) return ErrorOf(handle_);
  if (mysql_stmt_prepare(owner.statement, statement.data(), statement.size()) != 0) {
    return ErrorOf(owner.statement);
  }
  // A count that differs is the builder's fault; the statement is not run.
  if (mysql_stmt_param_count(owner.statement) != parameters.size()) {
    return kMysqlUnknownClientError;
  }
  std::vector<MYSQL_BIND> binds(parameters.size());
  std::vector<unsigned long> lengths(parameters.size());
  for (size_t i = 0; i < parameters.size(); ++i) {
    // A BLOB parameter is a binary string: the server neither converts nor checks its bytes.
    binds[i].buffer_type = MYSQL_TYPE_LONG_BLOB;
    binds[i].buffer = parameters[i].empty() ? &nothing : const_cast<uint8_t*>(parameters[i].data());
    lengths[i] = static_cast<unsigned long>(parameters[i].size());
    binds[i].buffer_length = lengths[i];
    binds[i].length = &lengths[i];
  }
  if (mysql_stmt_bind_param(owner.statement, binds.data()) != 0 ||
      mysql_stmt_execute(owner.statement) != 0) {
    return ErrorOf(owner.statement);
  }
  lastInsertId_ = mysql_stmt_insert_id(owner.statement);
  return kMysqlNoError;
}

unsigned int CDatabaseConnection::SelectFirstRow(std::string_view statement, SqlRow& row) {
  row.clear();
  if (const unsigned int error = Execute(statement); error != kMysqlNoError) return error;
  const ResultOwner owner{mysql_store_result(handle_)};
  if (owner.result == nullptr) return ErrorOf(handle_);
  const MYSQL_ROW values = mysql_fetch_row(owner.result);
  if (values == nullptr) return kMysqlNoError;
  const unsigned long* lengths = mysql_fetch_lengths(owner.result);
  const unsigned int columns = mysql_num_fields(owner.result);
  row.reserve(columns);
  for (unsigned int column = 0; column < columns; ++column) {
    if (values[column] == nullptr) {
      row.emplace_back();
    } else {
      row.emplace_back(std::string(values[column], lengths[column]));
    }
  }
  return kMysqlNoError;
}

CDatabaseTransaction::~CDatabaseTransaction() {
  if (open_) connection_.Execute(kRollback);
}

unsigned int CDatabaseTransaction::Begin() {
  const unsigned int error = connection_.Execute(kStartTransaction);
  open_ = error == kMysqlNoError;
  return error;
}

unsigned int CDatabaseTransaction::Commit() {
  const unsigned int error = connection_.Execute(kCommit);
  if (error == kMysqlNoError) open_ = false;
  return error;
}

}  // namespace sonvik
