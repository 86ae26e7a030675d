#include "tests/support/module/module_handle.h"

#include <dlfcn.h>

namespace sonvik::test {

namespace {

// The exported names of TimeStamp::Create(int, int, int, int, int, int, int) and
// TimeStamp::Destroy(TimeStamp*&) in the C++ ABI of this platform.
constexpr const char kCreateName[] = "_ZN9TimeStamp6CreateEiiiiiii";
constexpr const char kDestroyName[] = "_ZN9TimeStamp7DestroyERPS_";

}  // namespace

ModuleHandle::ModuleHandle(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : "cannot open the module";
  }
}

ModuleHandle::~ModuleHandle() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* ModuleHandle::Symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

LoadedModule ModuleHandle::Records() const {
  return handle_ != nullptr ? LoadedModule::FromLibrary(handle_) : LoadedModule();
}

TimeStampFunctions ModuleHandle::TimeStamps() const {
  TimeStampFunctions functions;
  functions.create = reinterpret_cast<decltype(functions.create)>(Symbol(kCreateName));
  functions.destroy = reinterpret_cast<decltype(functions.destroy)>(Symbol(kDestroyName));
  return functions;
}

bool ModuleHandle::IsLoaded(const char* path) {
  // RTLD_NOLOAD finds a loaded module without loading it, but counts one more reference to it.
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace sonvik::test
