/*
 * Wraps one client library connection so that tests can send plain SQL. Execute and Query both go
 * through Send, which reports a failure to the running test and returns false, and Value is built
 * on Query. The handle is null unless the connection succeeded, and both Send and the destructor
 * rely on that.
 */
#include "tests/storage/database/sql_session.h"

#include <gtest/gtest.h>
#include <mysql.h>

namespace sonvik::test {

SqlSession::SqlSession(const std::string& database, int port) {
  MYSQL* handle = mysql_init(nullptr);
  if (handle == nullptr) {
    ADD_FAILURE() << "mysql_init failed";
    return;
  }
  if (mysql_real_connect(handle, kTestServerAddress, kTestAdminUser, kTestAdminPassword,
                         database.empty() ? nullptr : database.c_str(),
                         static_cast<unsigned int>(port), nullptr, 0) == nullptr) {
    // The error text belongs to the handle, so it is read before the handle is closed.
    ADD_FAILURE() << "cannot connect to the test server on port " << port << ": "
                  << mysql_error(handle);
    mysql_close(handle);
    return;
  }
  // Set before Execute, since Send refuses a null handle.
  handle_ = handle;
  Execute("SET SESSION sql_mode = ''");
}

SqlSession::~SqlSession() {
  if (handle_ != nullptr) mysql_close(handle_);
}

bool SqlSession::Send(const std::string& statement) {
  if (handle_ == nullptr) {
    ADD_FAILURE() << "no session for: " << statement;
    return false;
  }
  // The length is passed along, so a zero byte does not end the statement.
  if (mysql_real_query(handle_, statement.data(), statement.size()) != 0) {
    ADD_FAILURE() << statement.substr(0, 200) << ": " << mysql_error(handle_);
    return false;
  }
  return true;
}

bool SqlSession::Execute(const std::string& statement) {
  if (!Send(statement)) return false;
  // A statement with rows whose caller wants none: read them, so the session stays usable.
  if (MYSQL_RES* result = mysql_store_result(handle_)) mysql_free_result(result);
  return true;
}

std::vector<Row> SqlSession::Query(const std::string& statement) {
  std::vector<Row> rows;
  if (!Send(statement)) return rows;
  MYSQL_RES* result = mysql_store_result(handle_);
  if (result == nullptr) {
    ADD_FAILURE() << statement.substr(0, 200) << " gave no rows: " << mysql_error(handle_);
    return rows;
  }
  const unsigned int columns = mysql_num_fields(result);
  while (MYSQL_ROW values = mysql_fetch_row(result)) {
    // Lengths hold for the current row only and are needed because a binary column may contain
    // zero bytes.
    const unsigned long* lengths = mysql_fetch_lengths(result);
    Row& row = rows.emplace_back();
    for (unsigned int column = 0; column < columns; ++column) {
      if (values[column] == nullptr) {
        row.emplace_back();
      } else {
        row.emplace_back(std::string(values[column], lengths[column]));
      }
    }
  }
  mysql_free_result(result);
  return rows;
}

std::optional<std::string> SqlSession::Value(const std::string& statement) {
  const std::vector<Row> rows = Query(statement);
  if (rows.empty() || rows[0].empty()) return std::nullopt;
  return rows[0][0];
}

std::string SqlSession::HexLiteral(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "X'";
  for (const char byte : bytes) {
    // Without the cast a signed char such as 0xE8 would be negative and index before kDigits; with
    // it the digits are E and 8.
    const auto value = static_cast<unsigned char>(byte);
    text += kDigits[value >> 4];
    text += kDigits[value & 0xF];
  }
  return text + "'";
}

}  // namespace sonvik::test
