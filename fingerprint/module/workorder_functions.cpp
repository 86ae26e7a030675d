/*
 * C entry points that create, fill, read and destroy work orders behind opaque handles. Creation
 * also attaches the order to a session, which keeps a bare pointer to it, so the host must not
 * destroy the order while that session may still build its result.
 */
#include "fingerprint/module/workorder_functions.h"

#include <memory>

#include "fingerprint/module/handles.h"

namespace {

constexpr int32_t kWorkorderOk = 0;
constexpr int32_t kWorkorderFailed = -1;

const char* GetText(Workorder* order, int index) {
  return order == nullptr ? nullptr : sonvik::FromHandle(order)->Get(index);
}

}  // namespace

extern "C" {

int32_t WorkorderCreate(Workorder** out, CSiggenSession* session) {
  if (out == nullptr || session == nullptr) return kWorkorderFailed;
  try {
    auto order = std::make_unique<sonvik::Workorder>();
    // Only the allocation above can throw, so a failed call leaves the session's earlier order
    // attached. A successful one replaces it without freeing it.
    sonvik::FromHandle(session)->SetWorkorder(order.get());
    *out = sonvik::ToHandle(order.release());
    return kWorkorderOk;
  } catch (...) {
    *out = nullptr;
    return kWorkorderFailed;
  }
}

int32_t WorkorderDestroy(Workorder* order) {
  if (order == nullptr) return kWorkorderFailed;
  delete sonvik::FromHandle(order);
  return kWorkorderOk;
}

int32_t WorkorderSet(Workorder* order, const char* text0, const char* text1, const char* text2,
                     const char* text3) {
  if (order == nullptr) return kWorkorderFailed;
  try {
    // Null or empty arguments keep the stored text, so one text can be changed alone.
    sonvik::FromHandle(order)->Set({text0, text1, text2, text3});
    return kWorkorderOk;
  } catch (...) {
    return kWorkorderFailed;
  }
}

const char* WorkorderGetId(Workorder* order) {
  return GetText(order, sonvik::Workorder::kIdText);
}
const char* WorkorderGetField0(Workorder* order) {
  return GetText(order, 0);
}
const char* WorkorderGetField1(Workorder* order) {
  return GetText(order, 1);
}
const char* WorkorderGetField3(Workorder* order) {
  return GetText(order, 3);
}

}  // extern "C"
