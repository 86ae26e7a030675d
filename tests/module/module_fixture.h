#pragma once

#include <gtest/gtest.h>

#include "tests/support/module/siggen_client.h"

namespace sonvik::test {

/// Tests of the module as a host loads it: dlopen of the built libsonvik.so.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadedModule::Load(SONVIK_MODULE_PATH);
    ASSERT_NE(module_, nullptr) << "cannot load " << SONVIK_MODULE_PATH;
    siggen_ = module_->siggen;
    workorder_ = module_->workorder;
  }

  const LoadedModule* module_ = nullptr;
  const SiggenInterface* siggen_ = nullptr;
  const WorkorderInterface* workorder_ = nullptr;
};

}  // namespace sonvik::test
