#include "storage/database/database_connection.h"

#include <mysql.h>

namespace sonvik {

namespace {

// Keeps whatever else the server's mode asks for. CONCAT_WS skips the NULL that an empty mode
// becomes, so no empty entry is left in the list.
constexpr std::string_view kKeepSongZero =
    "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
    "'NO_AUTO_VALUE_ON_ZERO')";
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
  if (Execute(kKeepSongZero) != kMysqlNoError) {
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

unsigned int CDatabaseConnection::Execute(std::string_view statement) {
  if (mysql_real_query(handle_, statement.data(), statement.size()) == 0) return kMysqlNoError;
  const unsigned int error = mysql_errno(handle_);
  return error != kMysqlNoError ? error : kMysqlUnknownClientError;
}

unsigned int CDatabaseConnection::SelectFirstRow(std::string_view statement, SqlRow& row) {
  row.clear();
  if (const unsigned int error = Execute(statement); error != kMysqlNoError) return error;
  const ResultOwner owner{mysql_store_result(handle_)};
  if (owner.result == nullptr) {
    const unsigned int error = mysql_errno(handle_);
    return error != kMysqlNoError ? error : kMysqlUnknownClientError;
  }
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

uint64_t CDatabaseConnection::LastInsertId() const {
  return mysql_insert_id(handle_);
}

void CDatabaseConnection::AppendEscaped(std::string& statement, const void* bytes,
                                        size_t length) const {
  static constexpr char kNothing[] = "";
  const size_t start = statement.size();
  // The client library's contract: room for every byte escaped, and a terminating NUL.
  statement.resize(start + 2 * length + 1);
  const unsigned long written =
      mysql_real_escape_string(handle_, statement.data() + start,
                               length != 0 ? static_cast<const char*>(bytes) : kNothing, length);
  // (unsigned long)-1 reports a target too small, which the size above rules out.
  statement.resize(written == static_cast<unsigned long>(-1) ? start : start + written);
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
