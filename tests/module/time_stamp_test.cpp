// TimeStamp as a host reaches it: from the built module, loaded with dlopen, with nothing of the
// module linked into this program.
#include "sonvik/time_stamp.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/support/module/module_handle.h"
#include "tests/support/time_stamp_fields.h"

namespace sonvik::test {
namespace {

class ModuleTimeStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module_.IsOpen()) << module_.Error();
    stamps_ = module_.TimeStamps();
    ASSERT_NE(stamps_.create, nullptr);
    ASSERT_NE(stamps_.destroy, nullptr);
  }

  ModuleHandle module_{SONVIK_MODULE_PATH};
  TimeStampFunctions stamps_;
};

// What a host does with a stamp: the calls go through the table of the object that the module
// made.
SONVIK_CALLS_INTO_MODULE void CreateChangeAndDestroy(const TimeStampFunctions& stamps) {
  TimeStamp* stamp = stamps.create(2005, 2, 30, 10, 0, 0, 5);
  ASSERT_NE(stamp, nullptr);
  ExpectStamp(*stamp, {2005, 2, 30, 10, 0, 0, 5});
  stamp->SetDate(2005, 2, 30);
  ExpectStamp(*stamp, {1, 1, 1, 10, 0, 0, 5});
  stamp->SetDate(2005, 3, 7);
  stamp->SetTime(25, 0, 0, 0);
  ExpectStamp(*stamp, {2005, 3, 8, 1, 0, 0, 0});
  stamp->SetTime(10, 0, 0, 15);
  ExpectStamp(*stamp, {2005, 3, 8, 10, 0, 1, 5});

  stamps.destroy(stamp);
  EXPECT_EQ(stamp, nullptr);
  stamps.destroy(stamp);
  EXPECT_EQ(stamp, nullptr);
}

TEST_F(ModuleTimeStampTest, AHostCreatesChangesAndDestroysAStamp) {
  CreateChangeAndDestroy(stamps_);
}

// A host compiled long ago calls the functions by their places in the table, so the places are
// checked here by number rather than through this program's copy of the header. The Itanium C++
// ABI puts the offset to the top and the type information in front of the slots, and gives a
// virtual destructor two slots (the complete and the deleting one). In the class's own table the
// nine pure functions follow the destructor's slots.
TEST_F(ModuleTimeStampTest, TheTableOfVirtualFunctionsKeepsItsOrder) {
  void* const* table = static_cast<void* const*>(module_.Symbol("_ZTV9TimeStamp"));
  ASSERT_NE(table, nullptr);
  void* const pureVirtual = dlsym(RTLD_DEFAULT, "__cxa_pure_virtual");
  ASSERT_NE(pureVirtual, nullptr);
  constexpr int kFirstSlot = 2;
  EXPECT_NE(table[kFirstSlot], pureVirtual);
  EXPECT_NE(table[kFirstSlot + 1], pureVirtual);
  for (int slot = 2; slot < 11; ++slot) EXPECT_EQ(table[kFirstSlot + slot], pureVirtual) << slot;

  TimeStamp* stamp = stamps_.create(2005, 3, 7, 14, 5, 9, 2);
  ASSERT_NE(stamp, nullptr);
  void* const* slots = *reinterpret_cast<void* const* const*>(stamp);
  using Getter = int (*)(const TimeStamp*);
  const int expected[] = {2005, 3, 7, 14, 5, 9, 2};
  for (int i = 0; i < 7; ++i) {
    // The getters follow the destructor's two slots.
    EXPECT_EQ(reinterpret_cast<Getter>(slots[2 + i])(stamp), expected[i]) << "getter " << i;
  }
  using SetDate = void (*)(TimeStamp*, int, int, int);
  using SetTime = void (*)(TimeStamp*, int, int, int, int);
  reinterpret_cast<SetDate>(slots[9])(stamp, 2006, 4, 8);
  reinterpret_cast<SetTime>(slots[10])(stamp, 1, 2, 3, 4);
  ExpectStamp(*stamp, {2006, 4, 8, 1, 2, 3, 4});
  stamps_.destroy(stamp);
}

}  // namespace
}  // namespace sonvik::test
