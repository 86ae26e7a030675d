#pragma once

// A CPUID source that answers from a script, installed for the lifetime of the object, so that the
// processor queries can be run for processors the test machine is not.

#include <map>
#include <utility>

#include "dsp/cpu/processor.h"

namespace sonvik {

class CScriptedCpuid final : public CCpuidSource {
 public:
  CScriptedCpuid() : previous_(InstallCpuidSource(this)) {}
  ~CScriptedCpuid() override { InstallCpuidSource(previous_); }
  CScriptedCpuid(const CScriptedCpuid&) = delete;
  CScriptedCpuid& operator=(const CScriptedCpuid&) = delete;

  /// Whether the identification flag can be toggled; true unless set otherwise.
  bool hasCpuid = true;

  /// The answer to a leaf (and sub-leaf); a leaf without an answer returns all zeros.
  void Set(std::uint32_t leaf, CpuidRegisters registers, std::uint32_t subleaf = 0) {
    answers_[{leaf, subleaf}] = registers;
  }

  /// How often CPUID has been executed.
  int executions = 0;

  bool IdentificationFlagToggles() override { return hasCpuid; }
  CpuidRegisters Execute(std::uint32_t leaf, std::uint32_t subleaf) override {
    ++executions;
    // Leaves that take no sub-leaf ignore ECX.
    const std::uint32_t key = leaf == 4 ? subleaf : 0;
    const auto it = answers_.find({leaf, key});
    return it != answers_.end() ? it->second : CpuidRegisters{};
  }

 private:
  CCpuidSource* previous_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, CpuidRegisters> answers_;
};

}  // namespace sonvik
