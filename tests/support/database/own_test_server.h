#pragma once

// A MariaDB server of one test's own, for a test that changes what the whole server allows
// (a global variable that would fail the other tests sharing the fixture's server). Header only,
// like test_server.h, for the test programs that link the test support library.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/process/run_program.h"
#include "tests/support/scratch_directory.h"

namespace sonvik::test {

/// Made by mariadb_server.sh in a scratch directory, with the databases and accounts of the
/// fixture's server (test_server.h), listening on 127.0.0.1 on a port of its own. It starts in
/// the constructor and is stopped, and its files removed, when the object goes away. A server that
/// does not start is a test failure, and Port() is then 0.
class OwnTestServer {
 public:
  OwnTestServer() {
    const ProgramResult started = RunProgram({"bash", kScript, "start", directory_ / "server",
                                              SONVIK_SOURCE_DIR "/storage/database/schema.sql"});
    std::ifstream file(directory_ / "server/port");
    if (started.status != 0 || !(file >> port_) || port_ <= 0 || port_ >= 65536) {
      port_ = 0;
      ADD_FAILURE() << "the test's own database server did not start: " << started.out
                    << started.err;
    }
  }
  ~OwnTestServer() { RunProgram({"bash", kScript, "stop", directory_ / "server"}); }
  OwnTestServer(const OwnTestServer&) = delete;
  OwnTestServer& operator=(const OwnTestServer&) = delete;

  int Port() const { return port_; }

 private:
  static constexpr char kScript[] = SONVIK_SOURCE_DIR "/tests/support/database/mariadb_server.sh";

  ScratchDirectory directory_;
  int port_ = 0;
};

}  // namespace sonvik::test
