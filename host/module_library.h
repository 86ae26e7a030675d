#pragma once

#include <memory>
#include <string>

#include "sonvik/module.h"

namespace sonvik {

/// The loaded module and its two function records. Unloads the module when destroyed, so every
/// session and work order must be destroyed first.
class ModuleLibrary {
 public:
  /// Loads the module at `path` and queries its records. Returns null with a one-line reason in
  /// `error` when the file cannot be loaded or is not the module.
  static std::unique_ptr<ModuleLibrary> Load(const std::string& path, std::string& error);

  /// Where the module is looked for: $SONVIK_MODULE when set; else ../fingerprint/libsonvik.so
  /// beside this program (the build tree); else ../lib/libsonvik.so beside it (an installation).
  static std::string DefaultPath();

  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  const SiggenInterface& Siggen() const { return *siggen_; }
  const WorkorderInterface& Workorders() const { return *workorder_; }

 private:
  ModuleLibrary() = default;

  void* handle_ = nullptr;
  const SiggenInterface* siggen_ = nullptr;
  const WorkorderInterface* workorder_ = nullptr;
};

}  // namespace sonvik
