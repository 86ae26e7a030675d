/*
 * Checks which record the module's query function returns for a name and what the three known
 * records hold. The first test looks names up and compares pointers; the second reads the head
 * that the records share, then the parts in which the siggen and workorder records differ. No
 * session is created here: of the session functions only the addresses are looked at.
 */
#include <cstring>
#include <string>

#include "tests/module/module_fixture.h"

namespace sonvik::test {
namespace {

using QueryInterfaceTest = ModuleTest;

TEST_F(QueryInterfaceTest, NamesAreComparedWithoutCaseAndNothingElseMatches) {
  const ModuleInterfaceHeader* base = module_->query("QVADModuleInterface");
  const ModuleInterfaceHeader* siggen = module_->query("siggen");
  const ModuleInterfaceHeader* workorder = module_->query("workorder");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->kind, 0u);
  EXPECT_EQ(siggen->kind, 1u);
  EXPECT_EQ(workorder->kind, 2u);
  // Equal pointers show that a query in another spelling gives the same record, not a second copy
  // of it.
  EXPECT_EQ(module_->query("qvadmoduleINTERFACE"), base);
  EXPECT_EQ(module_->query("SigGen"), siggen);
  EXPECT_EQ(module_->query("WORKORDER"), workorder);
  // A name has to match whole: a trailing blank or tab, a missing last letter and an extra one all
  // give null.
  for (const char* other : {"siggen ", "siggen\t", "sigge", "siggenx", "", "base", "timestamp"}) {
    EXPECT_EQ(module_->query(other), nullptr) << "'" << other << "'";
  }
  EXPECT_EQ(module_->query(nullptr), nullptr);
}

TEST_F(QueryInterfaceTest, RecordsHoldTheirFixedWords) {
  struct Expected {
    const char* name;
    const char* id;
    uint32_t kind;
  };
  for (const Expected& expected : {Expected{"QVADModuleInterface", "baseModuleID", 0},
                                   Expected{"siggen", "KestromQD7ModuleID", 1},
                                   Expected{"workorder", "workorderModuleID", 2}}) {
    SCOPED_TRACE(expected.name);
    const ModuleInterfaceHeader& head = *module_->query(expected.name);
    EXPECT_EQ(head.reserved0, 0u);
    EXPECT_STREQ(head.moduleId, expected.id);
    EXPECT_EQ(head.firstNumber, 1u);
    EXPECT_EQ(head.secondNumber, 128u);
    EXPECT_EQ(head.reserved1, 0u);
    EXPECT_EQ(head.ProcA(12345), 1u);
    EXPECT_EQ(head.ProcB(), 1u);
    EXPECT_EQ(head.kind, expected.kind);
  }

  EXPECT_EQ(siggen_->recordSize, sizeof(SiggenInterface));
  EXPECT_EQ(siggen_->thirdNumber, 2u);
  EXPECT_STREQ(siggen_->GetName(), "Sonvik");
  EXPECT_STREQ(siggen_->GetDescription(), "Kestrom ZEPAGen");
  EXPECT_STREQ(siggen_->GetVersion(), "1.0");
  EXPECT_EQ(siggen_->reserved0, nullptr);
  EXPECT_EQ(siggen_->reserved1, nullptr);
  // These functions have different types, so they are cast to one pointer type to stand in a
  // single list.
  for (const void* function :
       {(const void*)siggen_->Create, (const void*)siggen_->Destroy, (const void*)siggen_->Write,
        (const void*)siggen_->GetResultSize, (const void*)siggen_->GetResult}) {
    EXPECT_NE(function, nullptr);
  }

  EXPECT_EQ(workorder_->recordSize, sizeof(WorkorderInterface));
  EXPECT_EQ(workorder_->thirdNumber, 0u);
  EXPECT_EQ(workorder_->GetValueA(), 200u);
  EXPECT_EQ(workorder_->GetValueB(), 1u);
  EXPECT_EQ(workorder_->ReservedA(1, 2), 0u);
  EXPECT_EQ(workorder_->ReservedB(3, 4), 0u);
  // No word of the workorder record after the head is null.
  const auto* words = reinterpret_cast<const void* const*>(&workorder_->GetValueA);
  // The record is read here as plain pointers, so the bound must not exceed the number of pointers
  // stored from GetValueA on.
  for (int i = 0; i < 11; ++i) EXPECT_NE(words[i], nullptr) << "function " << i;
}

}  // namespace
}  // namespace sonvik::test
