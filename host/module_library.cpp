/*
 * Locates the module's shared library, loads it and fetches its two function records. DefaultPath
 * chooses a path for Load, which returns an object only after both records pass their checks; on
 * an earlier return the destructor of the half-built object closes whatever was opened. The record
 * pointers are usable only while handle_ stays open.
 */
#include "module_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sonvik {
namespace {

constexpr const char* kModuleVariable = "SONVIK_MODULE";
constexpr const char* kBuildTreeModule = "../fingerprint/libsonvik.so";
constexpr const char* kInstalledModule = "../lib/libsonvik.so";

// On Linux this link names the running executable, so the result does not depend on the working
// directory unless the link cannot be read.
std::filesystem::path ProgramDirectory() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : program.parent_path();
}

}  // namespace

std::string ModuleLibrary::DefaultPath() {
  // A variable set to an empty string counts as unset.
  if (const char* configured = std::getenv(kModuleVariable); configured && *configured) {
    return configured;
  }
  const std::filesystem::path directory = ProgramDirectory();
  std::filesystem::path candidate = (directory / kBuildTreeModule).lexically_normal();
  std::error_code error;
  if (std::filesystem::exists(candidate, error)) return candidate.string();
  // Returned whether or not it exists, so that Load's error names this path.
  return (directory / kInstalledModule).lexically_normal().string();
}

std::unique_ptr<ModuleLibrary> ModuleLibrary::Load(const std::string& path, std::string& error) {
  std::unique_ptr<ModuleLibrary> library(new ModuleLibrary());
  // RTLD_NOW resolves every function here, so a missing symbol fails the load and not a later
  // call.
  library->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library->handle_ == nullptr) {
    const char* reason = dlerror();
    error = "cannot load the module " + path + ": " + (reason ? reason : "unknown reason");
    return nullptr;
  }
  auto query = reinterpret_cast<QVADModuleQueryInterfaceFn>(
      dlsym(library->handle_, "QVADModuleQueryInterface"));
  // A missing query function leaves both records null and so ends in the same error as a wrong
  // module.
  const ModuleInterfaceHeader* siggen = query ? query("siggen") : nullptr;
  const ModuleInterfaceHeader* workorder = query ? query("workorder") : nullptr;
  // A record shorter than this header's is of another version: its later functions are missing.
  if (siggen == nullptr || siggen->kind != ModuleInterfaceSiggen || workorder == nullptr ||
      workorder->kind != ModuleInterfaceWorkorder ||
      reinterpret_cast<const SiggenInterface*>(siggen)->recordSize < sizeof(SiggenInterface) ||
      reinterpret_cast<const WorkorderInterface*>(workorder)->recordSize <
          sizeof(WorkorderInterface)) {
    error = path + " is not the Sonvik module: it has no siggen and workorder interfaces";
    return nullptr;
  }
  library->siggen_ = reinterpret_cast<const SiggenInterface*>(siggen);
  library->workorder_ = reinterpret_cast<const WorkorderInterface*>(workorder);
  return library;
}

ModuleLibrary::~ModuleLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace sonvik
