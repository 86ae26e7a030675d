/*
 * Writes a binary file through C stdio and remembers the first failure. Create resets that status,
 * Write and Flush can only clear it, and Close adds the result of fclose.
 */
#include "storage/files/output_file.h"

#include <cerrno>

namespace sonvik {
namespace {

// "x" makes the creation fail with EEXIST when the file exists, in one step with the check.
constexpr const char* kReplaceMode = "wb";
constexpr const char* kExclusiveMode = "wbx";

}  // namespace

COutputFile::~COutputFile() {
  Close();
}

COutputFile::CreateResult COutputFile::Create(const std::string& path, bool exclusive) {
  Close();
  // A failed open leaves this true, so callers learn of it from the CreateResult.
  ok_ = true;
  file_ = std::fopen(path.c_str(), exclusive ? kExclusiveMode : kReplaceMode);
  if (file_ != nullptr) return CreateResult::kCreated;
  return errno == EEXIST ? CreateResult::kExists : CreateResult::kFailed;
}

void COutputFile::Write(const void* bytes, size_t size) {
  if (file_ == nullptr || !ok_ || size == 0) return;
  if (std::fwrite(bytes, 1, size, file_) != size) ok_ = false;
}

void COutputFile::Flush() {
  if (file_ == nullptr || !ok_) return;
  if (std::fflush(file_) != 0) ok_ = false;
}

bool COutputFile::Close() {
  if (file_ == nullptr) return ok_;
  // fclose writes out what is still buffered, so a full disk may show only here. The handle is
  // unusable afterwards even on failure, hence the reset to null.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  ok_ = ok_ && closed;
  return ok_;
}

}  // namespace sonvik
