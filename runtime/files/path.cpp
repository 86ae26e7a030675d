/*
 * Takes path texts apart and joins them by plain character searches; JoinPath trims one separator
 * at most from each side of the seam.
 */
#include "runtime/files/path.h"

namespace sonvik {

namespace {

constexpr char kSlash = '/';
constexpr char kBackslash = '\\';
constexpr const char kSeparators[] = "/\\";

bool IsSeparator(char c) {
  return c == kSlash || c == kBackslash;
}

}  // namespace

std::string GetFileExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string GetFileName(const std::string& path) {
  const size_t separator = path.find_last_of(kSeparators);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

char SeparatorFor(const std::string& directory) {
  return directory.find(kBackslash) != std::string::npos ? kBackslash : kSlash;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  // These two returns also keep back() and front() below from running on an empty string.
  if (directory.empty()) return name;
  if (name.empty()) return directory;
  std::string joined = directory;
  if (IsSeparator(joined.back())) joined.pop_back();
  // Asks `directory`, not `joined`, which may just have lost its only backslash: "C:\" and "x"
  // give "C:\x".
  joined += SeparatorFor(directory);
  joined.append(name, IsSeparator(name.front()) ? 1 : 0, std::string::npos);
  return joined;
}

}  // namespace sonvik
