#pragma once

#include <string>

#include "sonvik/time_stamp.h"
#include "tests/support/module/siggen_client.h"

namespace sonvik::test {

/// Marks a function that calls virtual functions of an object that the module made. The
/// undefined-behaviour sanitizer checks the dynamic type of such a call against type information
/// that only the module holds, and a program that loads the module at run time does not link it;
/// the check is left out of these functions, the calls themselves are what the tests look at.
#define SONVIK_CALLS_INTO_MODULE __attribute__((no_sanitize("vptr")))

/// TimeStamp's static members as a host that loads the module at run time reaches them: through
/// their exported names.
struct TimeStampFunctions {
  TimeStamp* (*create)(int year, int month, int day, int hour, int minute, int second,
                       int tenths) = nullptr;
  void (*destroy)(TimeStamp*& stamp) = nullptr;
};

/// The module opened with dlopen for as long as the object lives and closed with dlclose when it
/// goes, unlike `LoadedModule`, which keeps it for the whole process. Used by one thread.
class ModuleHandle {
 public:
  /// Opens the module at `path` (RTLD_NOW | RTLD_LOCAL); see IsOpen and Error.
  explicit ModuleHandle(const char* path);
  /// Closes the module unless KeepLoaded was called.
  ~ModuleHandle();
  ModuleHandle(const ModuleHandle&) = delete;
  ModuleHandle& operator=(const ModuleHandle&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  /// Why the module could not be opened; empty when it was.
  const std::string& Error() const { return error_; }

  /// The address of the exported `name`, or null.
  void* Symbol(const char* name) const;
  /// The records the query function hands out; null fields when the module lacks them.
  LoadedModule Records() const;
  TimeStampFunctions TimeStamps() const;

  /// Gives the handle up without closing it, so that the module stays loaded until the process
  /// ends.
  void KeepLoaded() { handle_ = nullptr; }

  /// True when the module at `path` is loaded in this process (by anyone).
  static bool IsLoaded(const char* path);

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace sonvik::test
