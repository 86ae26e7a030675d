#pragma once

#include <array>
#include <string>

namespace sonvik {

/// The four texts a host attaches to a siggen session. Text 2 is the work-order id that the
/// session writes into its result; the others are only kept and handed back.
///
/// Owned by the host through the workorder functions; the session it is attached to only refers
/// to it, so the host keeps it alive until that session's result is built or the session is gone.
/// Used by one thread at a time, like the session it is attached to.
class Workorder {
 public:
  static constexpr int kTextCount = 4;
  static constexpr int kIdText = 2;

  /// Replaces each text whose argument is neither null nor empty by a copy of it. Either every
  /// replacement happens or, when memory runs out (std::bad_alloc), none.
  void Set(const std::array<const char*, kTextCount>& texts);

  /// Text `index` (0 to 3), or null when it was never set. Valid until the next Set of that text or
  /// the work order's destruction.
  const char* Get(int index) const;

 private:
  // An empty string stands for an unset text: Set never stores an empty one.
  std::array<std::string, kTextCount> texts_;
};

}  // namespace sonvik
