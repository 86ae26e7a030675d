#include <gtest/gtest.h>

#include <string>

#include "tests/support/process/run_program.h"

namespace sonvik::test {
namespace {

// Compiles abi_check.c, which asserts the offsets and sizes of the host's records for the pointer
// width it is compiled with, as C and as C++ with `width` ("-m64" or "-m32").
void ExpectLayoutHolds(const char* width) {
  const std::string source = std::string(SONVIK_SOURCE_DIR) + "/tests/module/abi_check.c";
  const std::string include = std::string("-I") + SONVIK_SOURCE_DIR + "/include";
  struct Compile {
    const char* compiler;
    const char* language;
    const char* standard;
  };
  for (const Compile& compile :
       {Compile{"gcc", "c", "-std=c11"}, Compile{"g++", "c++", "-std=c++20"}}) {
    const ProgramResult result =
        RunProgram({compile.compiler, "-x", compile.language, compile.standard, width,
                    "-fsyntax-only", "-Wall", "-Wextra", "-Wpedantic", "-Werror", include, source});
    EXPECT_EQ(result.status, 0) << compile.language << " " << width << "\n" << result.err;
  }
}

TEST(AbiTest, RecordLayoutHoldsWithNativePointers) {
  ExpectLayoutHolds("-m64");
}

// Needs the 32-bit headers of g++-multilib.
TEST(AbiTest, RecordLayoutHoldsWith32BitPointers) {
  ExpectLayoutHolds("-m32");
}

}  // namespace
}  // namespace sonvik::test
