#include "fingerprint/module/workorder.h"

namespace sonvik {

void Workorder::Set(const std::array<const char*, kTextCount>& texts) {
  // Copy first and swap in afterwards, so that a failing copy changes nothing and a text that is
  // not replaced keeps its storage (the pointers handed out for it stay valid).
  std::array<std::string, kTextCount> copies;
  for (int i = 0; i < kTextCount; ++i) {
    if (texts[i] != nullptr && texts[i][0] != '\0') copies[i] = texts[i];
  }
  for (int i = 0; i < kTextCount; ++i) {
    if (!copies[i].empty()) texts_[i].swap(copies[i]);
  }
}

const char* Workorder::Get(int index) const {
  if (index < 0 || index >= kTextCount) return nullptr;
  const std::string& text = texts_[index];
  return text.empty() ? nullptr : text.c_str();
}

}  // namespace sonvik
