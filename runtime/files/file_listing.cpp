#include "runtime/files/file_listing.h"

#include <algorithm>

#include "runtime/files/path.h"
#include "runtime/platform/directory_scan.h"

namespace sonvik {

namespace {

constexpr char kFilterSeparator = '|';

struct ScanContext {
  bool recursive;
  const std::vector<std::string>& extensions;
  char separator;
  std::vector<std::string>& files;
};

// Lists one open directory whose full path is `prefix`. False when a subdirectory could not be
// read, which ends the whole scan.
bool ScanDirectory(CDirectoryScan& directory, const std::string& prefix, ScanContext& context) {
  DirectoryEntry entry;
  while (directory.Next(entry)) {
    const std::string path = prefix + context.separator + entry.name;
    switch (entry.kind) {
      case DirectoryEntryKind::kDirectory: {
        if (!context.recursive) break;
        CDirectoryScan subdirectory(directory, entry.name);
        if (!subdirectory.IsOpen() || !ScanDirectory(subdirectory, path, context)) return false;
        break;
      }
      case DirectoryEntryKind::kFile:
        if (MatchesExtensionFilter(entry.name, context.extensions)) context.files.push_back(path);
        break;
      case DirectoryEntryKind::kLinkToDirectory:
      case DirectoryEntryKind::kBrokenLink:
        break;
    }
  }
  return true;
}

}  // namespace

bool SplitFilterList(const std::string& filter, std::vector<std::string>& extensions) {
  extensions.clear();
  size_t start = 0;
  for (;;) {
    const size_t end = filter.find(kFilterSeparator, start);
    std::string piece = filter.substr(start, end == std::string::npos ? end : end - start);
    piece.erase(
        std::remove_if(piece.begin(), piece.end(), [](char c) { return c == ' ' || c == '*'; }),
        piece.end());
    extensions.push_back(piece);
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

bool MatchesExtensionFilter(const std::string& name, const std::vector<std::string>& extensions) {
  const std::string extension = GetFileExtension(name);
  if (extension.empty()) return false;
  const std::string dotted = "." + extension;
  return std::find(extensions.begin(), extensions.end(), dotted) != extensions.end();
}

bool ListFiles(const std::string& directory, bool recursive, std::vector<std::string>& files,
               const std::string& filter) {
  std::vector<std::string> extensions;
  SplitFilterList(filter, extensions);
  if (!CanEnterDirectory(directory)) return false;
  std::string prefix = ResolvePath(directory);
  if (prefix.empty()) return false;
  // The root resolves to "/" itself; its entries are "/name", not "//name".
  if (prefix.back() == '/') prefix.pop_back();
  ScanContext context{recursive, extensions, SeparatorFor(directory), files};
  // A directory that can be entered but not read lists nothing, and that is not a failure.
  CDirectoryScan scan(directory);
  if (scan.IsOpen()) ScanDirectory(scan, prefix, context);
  return true;
}

}  // namespace sonvik
