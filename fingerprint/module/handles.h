#pragma once

#include "fingerprint/module/siggen_session.h"
#include "fingerprint/module/workorder.h"
#include "sonvik/module.h"

namespace sonvik {

// The host sees sessions and work orders only as the opaque handle types of sonvik/module.h.
// These are the one place where a handle and its object are converted into each other.

inline ::CSiggenSession* ToHandle(CSiggenSession* session) {
  return reinterpret_cast<::CSiggenSession*>(session);
}
inline CSiggenSession* FromHandle(::CSiggenSession* handle) {
  return reinterpret_cast<CSiggenSession*>(handle);
}
inline ::Workorder* ToHandle(Workorder* order) {
  return reinterpret_cast<::Workorder*>(order);
}
inline Workorder* FromHandle(::Workorder* handle) {
  return reinterpret_cast<Workorder*>(handle);
}

}  // namespace sonvik
