#pragma once

#include <string>

namespace sonvik {

// Paths are narrow texts. Both "/" and "\" count as separators when a path is taken apart, so
// that paths written in either form work; a path that is put together gets "/", unless the
// directory it starts from already holds a "\", whose form it then keeps.
// The functions only work on the texts (no file is looked at); any thread may call them.

/// The characters after the last "." of `path` (which may lie in a directory part: a.b/c gives
/// b/c); empty when there is no ".".
std::string GetFileExtension(const std::string& path);

/// The characters after the last separator; all of `path` when it has none.
std::string GetFileName(const std::string& path);

/// `name` when `directory` is empty; `directory` unchanged when `name` is empty; otherwise the
/// directory less one trailing separator, a separator, and the name less one leading separator.
std::string JoinPath(const std::string& directory, const std::string& name);

/// The separator that paths put together below `directory` get: "\" when it holds one, else "/".
char SeparatorFor(const std::string& directory);

}  // namespace sonvik
