#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace sonvik {

/// Owns one file being written from its start, and keeps whether every write, flush and close so
/// far has succeeded: after the first failure nothing more is written. One object is used by one
/// thread at a time.
class COutputFile {
 public:
  enum class CreateResult {
    kCreated,
    /// Exclusive creation found a file of that name, which stays as it was.
    kExists,
    kFailed,
  };

  COutputFile() = default;
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;
  /// Closes an open file, ignoring failure.
  ~COutputFile();

  /// Creates `path` for binary output, replacing a file of that name, or with `exclusive` only
  /// when no file of that name exists. An open file is closed first. The status starts good.
  CreateResult Create(const std::string& path, bool exclusive);

  /// Appends `size` bytes; does nothing once something has failed.
  void Write(const void* bytes, size_t size);
  /// Hands the buffered bytes to the system.
  void Flush();
  /// Closes the file (nothing when none is open). True when every write, flush and close since
  /// Create succeeded.
  bool Close();

  bool IsOk() const { return ok_; }

 private:
  FILE* file_ = nullptr;
  bool ok_ = true;
};

}  // namespace sonvik
