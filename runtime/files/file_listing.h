#pragma once

#include <string>
#include <vector>

namespace sonvik {

/// Cuts `filter` at every "|" and removes every blank and "*" from each piece, so "*.wav | *.mp3"
/// gives ".wav" and ".mp3" and an empty filter one empty text. Replaces the contents of
/// `extensions`; always returns true.
bool SplitFilterList(const std::string& filter, std::vector<std::string>& extensions);

/// True when `name` has an extension and "." followed by it equals one of `extensions` exactly
/// (byte for byte, case-sensitive).
bool MatchesExtensionFilter(const std::string& name, const std::vector<std::string>& extensions);

/// Appends to `files` the full path of every file in `directory` (which may be a link) whose
/// name matches `filter` (as SplitFilterList reads it), in the order the directory returns its
/// entries, and with `recursive` those of its subdirectories in depth-first order, each where the
/// subdirectory stood. Links to directories met on the way are neither followed nor listed. Paths
/// start with the resolved absolute directory and are joined with "/", or with "\" when
/// `directory` holds one.
///
/// Returns false, with `files` unchanged, when `directory` cannot be entered. A subdirectory
/// that cannot be read ends the scan there, leaving what was found before it, and the result is
/// still true. Never moves the process's current directory; any thread may call.
bool ListFiles(const std::string& directory, bool recursive, std::vector<std::string>& files,
               const std::string& filter);

}  // namespace sonvik
