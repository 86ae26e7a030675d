#include "runtime/text/bounded_printf.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace sonvik {

namespace {

// Texts up to this length are formatted on the stack when they do not fit the caller's buffer;
// every buffer the system passes is smaller.
constexpr size_t kStackSpill = 1024;

}  // namespace

int BoundedVPrintf(char* buffer, size_t size, const char* format, va_list arguments) {
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(buffer, size, format, arguments);
  if (length < 0) {
    va_end(again);
    buffer[0] = '\0';
    return kBoundedPrintfCut;
  }
  const size_t needed = static_cast<size_t>(length);
  if (needed < size) {
    va_end(again);
    return length;
  }
  // vsnprintf kept the last place for its NUL; the contract wants a text character there, so the
  // whole text is formatted again where it fits.
  char stack[kStackSpill];
  std::vector<char> heap;
  char* whole = stack;
  if (needed >= kStackSpill) {
    heap.resize(needed + 1);
    whole = heap.data();
  }
  // The same text as the first pass, which already measured it.
  (void)std::vsnprintf(whole, needed + 1, format, again);
  va_end(again);
  std::memcpy(buffer, whole, size);
  return needed == size ? length : kBoundedPrintfCut;
}

int BoundedPrintf(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = BoundedVPrintf(buffer, size, format, arguments);
  va_end(arguments);
  buffer[size - 1] = '\0';
  return result;
}

}  // namespace sonvik
