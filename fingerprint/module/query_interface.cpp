// The module's one exported function and the three records it hands out. This file is linked
// straight into libsonvik.so; everything behind the records comes from the static libraries.

#include "fingerprint/module/siggen_functions.h"
#include "fingerprint/module/workorder_functions.h"
#include "sonvik/module.h"

namespace {

constexpr uint32_t kHeadFirstNumber = 1;
constexpr uint32_t kHeadSecondNumber = 128;
constexpr uint32_t kSiggenThirdNumber = 2;
constexpr uint32_t kWorkorderThirdNumber = 0;
constexpr uint32_t kWorkorderValueA = 200;
constexpr uint32_t kWorkorderValueB = 1;
constexpr uint32_t kHeadProcResult = 1;
constexpr uint32_t kWorkorderReservedResult = 0;

constexpr char kBaseName[] = "QVADModuleInterface";
constexpr char kSiggenName[] = "siggen";
constexpr char kWorkorderName[] = "workorder";

extern "C" {
uint32_t ModuleProcA(uint32_t /*unused*/) {
  return kHeadProcResult;
}
uint32_t ModuleProcB(void) {
  return kHeadProcResult;
}
uint32_t WorkorderGetValueA(void) {
  return kWorkorderValueA;
}
uint32_t WorkorderGetValueB(void) {
  return kWorkorderValueB;
}
uint32_t WorkorderReservedA(uint32_t /*unused0*/, uint32_t /*unused1*/) {
  return kWorkorderReservedResult;
}
uint32_t WorkorderReservedB(uint32_t /*unused0*/, uint32_t /*unused1*/) {
  return kWorkorderReservedResult;
}
}

constexpr ModuleInterfaceHeader MakeHeader(const char* moduleId, uint32_t kind) {
  return {0, moduleId, kHeadFirstNumber, kHeadSecondNumber, 0, ModuleProcA, ModuleProcB, kind};
}

// Filled when the module is loaded, before any host can ask, and never written again: concurrent
// queries read constant records.
const BaseInterface baseRecord = {MakeHeader("baseModuleID", ModuleInterfaceBase)};

const SiggenInterface siggenRecord = {
    MakeHeader("KestromQD7ModuleID", ModuleInterfaceSiggen),
    sizeof(SiggenInterface),
    kSiggenThirdNumber,
    SiggenCreate,
    SiggenDestroy,
    SiggenGetName,
    SiggenGetDescription,
    SiggenGetVersion,
    SiggenWrite,
    SiggenGetResultSize,
    SiggenGetResult,
    nullptr,
    nullptr,
};

const WorkorderInterface workorderRecord = {
    MakeHeader("workorderModuleID", ModuleInterfaceWorkorder),
    sizeof(WorkorderInterface),
    kWorkorderThirdNumber,
    WorkorderGetValueA,
    WorkorderGetValueB,
    WorkorderCreate,
    WorkorderDestroy,
    WorkorderSet,
    WorkorderReservedA,
    WorkorderReservedB,
    WorkorderGetId,
    WorkorderGetField0,
    WorkorderGetField1,
    WorkorderGetField3,
};

// ASCII only, so that no locale of the host changes which names match.
bool EqualIgnoringCase(const char* a, const char* b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

extern "C" SONVIK_EXPORT const ModuleInterfaceHeader* QVADModuleQueryInterface(const char* name) {
  if (name == nullptr) return nullptr;
  if (EqualIgnoringCase(name, kBaseName)) return &baseRecord.header;
  if (EqualIgnoringCase(name, kSiggenName)) return &siggenRecord.header;
  if (EqualIgnoringCase(name, kWorkorderName)) return &workorderRecord.header;
  return nullptr;
}
