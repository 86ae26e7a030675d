#pragma once

#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace sonvik::test {

/// Sends everything written to standard output or standard error (`fd` 1 or 2), through the C
/// and the C++ streams alike, to a temporary file until Finish, which puts the stream back and
/// returns what was written. Header only. Not for tests whose other threads write to the stream.
class StandardStreamCapture {
 public:
  explicit StandardStreamCapture(int fd) : fd_(fd) {
    char pattern[] = "/tmp/sonvik-capture-XXXXXX";
    const int file = mkstemp(pattern);
    path_ = pattern;
    Flush();
    saved_ = dup(fd_);
    dup2(file, fd_);
    close(file);
  }
  ~StandardStreamCapture() { Finish(); }
  StandardStreamCapture(const StandardStreamCapture&) = delete;
  StandardStreamCapture& operator=(const StandardStreamCapture&) = delete;

  /// Restores the stream (once) and returns what was written while it was captured.
  std::string Finish() {
    if (saved_ >= 0) {
      Flush();
      dup2(saved_, fd_);
      close(saved_);
      saved_ = -1;
      captured_ = Read();
      unlink(path_.c_str());
    }
    return captured_;
  }

 private:
  void Flush() const {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
  }
  std::string Read() const {
    std::string text;
    if (FILE* file = std::fopen(path_.c_str(), "rb")) {
      char buffer[4096];
      size_t count = 0;
      while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
      std::fclose(file);
    }
    return text;
  }

  int fd_;
  int saved_ = -1;
  std::string path_;
  std::string captured_;
};

}  // namespace sonvik::test
