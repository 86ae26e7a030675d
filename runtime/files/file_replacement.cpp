#include "runtime/files/file_replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace sonvik {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kOwnerOnlyMode = 0600;
constexpr size_t kSuffixLength = 6;
// Names are drawn from 62^6; only a folder filled on purpose makes a second attempt likely.
constexpr int kAttempts = 100;

// Six letters and digits, as mkstemp chooses them.
std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t bytes[kSuffixLength];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness the name is only easier to guess; O_EXCL keeps it new.
    static std::atomic<uint64_t> counter{0};
    uint64_t mixed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (counter.fetch_add(1) << 40) ^ static_cast<uint64_t>(getpid());
    for (uint8_t& byte : bytes) {
      byte = static_cast<uint8_t>(mixed);
      mixed = mixed >> 8 | mixed << 56;
    }
  }
  std::string suffix(kSuffixLength, ' ');
  for (size_t i = 0; i < kSuffixLength; ++i) suffix[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
  return suffix;
}

}  // namespace

CFileReplacement::~CFileReplacement() {
  Discard();
}

const char* CFileReplacement::TemporaryPath() const {
  return state_ == State::kTemporary ? path_.c_str() : nullptr;
}

bool CFileReplacement::Begin(const std::string& target) {
  Discard();
  state_ = State::kNone;
  path_.clear();
  struct stat status {};
  const bool replacing = stat(target.c_str(), &status) == 0;
  if (replacing) {
    if (!S_ISREG(status.st_mode)) {
      path_ = target;
      state_ = State::kInPlace;
      return true;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(target.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) return false;
    target_ = resolved.get();
    mode_ = status.st_mode & kPermissionBits;
  } else {
    if (errno != ENOENT) return false;
    // Absolute, so that Commit renames onto the same name whatever the current directory is then.
    std::error_code error;
    target_ = std::filesystem::absolute(target, error).string();
    if (error) {
      errno = error.value();
      return false;
    }
  }

  for (int attempt = 0; attempt < kAttempts && descriptor_ < 0; ++attempt) {
    path_ = target_ + "." + RandomSuffix();
    descriptor_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       replacing ? kOwnerOnlyMode : kNewFileMode);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) {
    path_.clear();
    return false;
  }
  state_ = State::kTemporary;

  struct stat made {};
  if (fstat(descriptor_, &made) != 0) {
    Discard();
    return false;
  }
  temporaryMode_ = made.st_mode & kPermissionBits;
  if (!replacing) mode_ = temporaryMode_;
  // The caller opens the file again by name to write it, which a umask that takes the owner's
  // write permission away would refuse.
  if ((temporaryMode_ & S_IWUSR) == 0) {
    temporaryMode_ |= S_IWUSR;
    if (fchmod(descriptor_, temporaryMode_) != 0) {
      Discard();
      return false;
    }
  }
  return true;
}

bool CFileReplacement::Commit() {
  if (state_ == State::kInPlace) return true;
  if (state_ != State::kTemporary) {
    errno = EINVAL;
    return false;
  }
  const bool synced =
      (temporaryMode_ == mode_ || fchmod(descriptor_, mode_) == 0) && fsync(descriptor_) == 0;
  const bool closed = close(descriptor_) == 0;
  descriptor_ = -1;
  if (synced && closed && rename(path_.c_str(), target_.c_str()) == 0) {
    state_ = State::kNone;
    return true;
  }
  Discard();
  return false;
}

void CFileReplacement::Discard() {
  if (state_ == State::kTemporary) {
    const int error = errno;
    if (descriptor_ >= 0) (void)close(descriptor_);
    descriptor_ = -1;
    (void)unlink(path_.c_str());
    errno = error;
  }
  state_ = State::kNone;
}

}  // namespace sonvik
