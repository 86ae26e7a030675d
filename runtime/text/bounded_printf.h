#pragma once

#include <cstdarg>
#include <cstddef>

namespace sonvik {

/// What the formatting functions return for a text longer than the buffer, or one that could not
/// be formatted.
inline constexpr int kBoundedPrintfCut = -1;

/// Formats by the printf rules into `buffer`, writing at most `size` characters (`size` >= 1).
/// A text shorter than `size` is followed by a NUL; otherwise its first `size` characters are
/// written and no NUL. Returns the number of characters written (`size` for a text of exactly
/// `size` characters), or kBoundedPrintfCut when the text was longer than `size` or could not be
/// formatted (an unformattable text leaves an empty, terminated buffer). Pure; any thread may call.
int BoundedVPrintf(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

/// As BoundedVPrintf, then always terminates at `buffer[size - 1]`, so the buffer holds a text
/// of at most `size - 1` characters. Returns what the formatting returned.
int BoundedPrintf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace sonvik
