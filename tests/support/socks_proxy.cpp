/*
 * Runs the proxy as a child process that lives as long as the object. Each Start picks a port,
 * spawns the program and polls until it accepts a connection, exits or exceeds the wait. A pid_
 * above zero means a child still to be reaped; it returns to -1 once waitpid has collected it, so
 * a second Stop does nothing.
 */
#include "tests/support/socks_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"

extern char** environ;

namespace sonvik::test {

namespace {

constexpr const char* kProgram = "/usr/bin/microsocks";
constexpr int kStartAttempts = 3;
constexpr auto kComeUpWait = std::chrono::seconds(5);

bool Accepts(uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

SocksProxyProcess::SocksProxyProcess(const std::string& user, const std::string& password) {
  // The free port may be taken between the look-up and the proxy's bind; try again then.
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (Start(user, password)) {
      return;
    }
  }
  // The destructor does not run after this throw; each failed Start has already reaped its child.
  throw std::runtime_error("the SOCKS proxy did not come up");
}

SocksProxyProcess::~SocksProxyProcess() {
  Stop();
}

bool SocksProxyProcess::Start(const std::string& user, const std::string& password) {
  port_ = FindFreeLoopbackPort();
  const std::string port = std::to_string(port_);
  std::vector<std::string> arguments = {kProgram, "-i", "127.0.0.1", "-p", port};
  if (!user.empty()) {
    arguments.insert(arguments.end(), {"-u", user, "-P", password});
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) {
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // spawn.
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  if (::posix_spawn(&pid_, kProgram, nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start microsocks");
  }
  const auto deadline = std::chrono::steady_clock::now() + kComeUpWait;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // Asked before the probe, because a child that lost its port exits, and the probe could then
    // reach whoever took it.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (Accepts(port_)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  return false;
}

void SocksProxyProcess::Stop() {
  // The guard matters: kill with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

}  // namespace sonvik::test
