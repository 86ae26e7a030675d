#pragma once

// The MariaDB server of the fixture "database_server" (mariadb_server.sh beside this file): where
// the tests find it, and the databases and accounts it was made with. Header only, for the test
// programs that name the fixture.

#include <stdlib.h>

#include <fstream>
#include <string>

namespace sonvik::test {

inline constexpr char kTestServerAddress[] = "127.0.0.1";

/// The account that the code under test connects with: it may read, write and delete rows in the
/// three databases below.
inline constexpr char kTestUser[] = "sonvik";
inline constexpr char kTestPassword[] = "sonvik-test-0b5e";

/// An account like kTestUser on kSongsDatabase alone, whose sessions the server turns to GBK on
/// connecting (SET NAMES gbk), whatever the client asks for.
inline constexpr char kGbkTestUser[] = "sonvik_gbk";
inline constexpr char kGbkTestPassword[] = "sonvik-gbk-5d27";

/// The account of the tests' own plain SQL, with every privilege.
inline constexpr char kTestAdminUser[] = "sonvik_admin";
inline constexpr char kTestAdminPassword[] = "sonvik-admin-9c41";

/// The tables of schema.sql, shared by the tests: each test keeps to song ids of its own.
inline constexpr char kSongsDatabase[] = "sonvik_songs";
/// The tables of schema.sql, for the largest song id, which uses up the automatic ids.
inline constexpr char kLargestIdDatabase[] = "sonvik_largest_id";
/// A database without tables.
inline constexpr char kNoTablesDatabase[] = "sonvik_no_tables";

/// The port of the fixture's server, as its start test wrote it; 0 when there is none.
inline int TestServerPort() {
  std::ifstream file(SONVIK_BINARY_DIR "/tests/support/database/mariadb/port");
  int port = 0;
  return file >> port && port > 0 && port < 65536 ? port : 0;
}

/// Points the client library at the fixture's server through MYSQL_TCP_PORT, which the library
/// reads once, at the process's first connection: call it before any. Returns the port, or 0
/// when the server is not running.
inline int UseTestServer() {
  const int port = TestServerPort();
  if (port != 0) setenv("MYSQL_TCP_PORT", std::to_string(port).c_str(), 1);
  return port;
}

}  // namespace sonvik::test
