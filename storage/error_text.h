#pragma once

#include <cstdint>
#include <span>

namespace sonvik {

/// The text of a code that a storage class's table does not name.
inline constexpr const char kUndefinedErrorText[] = "an undefined error occurred";

/// The entry of `table` for `code`; kUndefinedErrorText for a code beyond the table or one whose
/// entry is null (a code that has no text of its own).
inline const char* ErrorTextOf(std::span<const char* const> table, uint32_t code) {
  return code < table.size() && table[code] != nullptr ? table[code] : kUndefinedErrorText;
}

}  // namespace sonvik
