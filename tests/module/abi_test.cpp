#include <gtest/gtest.h>

#include <string>

#include "tests/support/process/run_program.h"

namespace sonvik::test {
namespace {

// The host's header, compiled as C and as C++ for 64-bit and 32-bit x86: abi_check.c asserts the
// records' offsets and sizes for the pointer width it is compiled with.
TEST(AbiTest, RecordLayoutHoldsForBothPointerWidthsInCAndCxx) {
  const std::string source = std::string(SONVIK_SOURCE_DIR) + "/tests/module/abi_check.c";
  const std::string include = std::string("-I") + SONVIK_SOURCE_DIR + "/include";
  struct Compile {
    const char* compiler;
    const char* language;
    const char* standard;
    const char* width;
  };
  for (const Compile& compile :
       {Compile{"gcc", "c", "-std=c11", "-m64"}, Compile{"gcc", "c", "-std=c11", "-m32"},
        Compile{"g++", "c++", "-std=c++20", "-m64"}, Compile{"g++", "c++", "-std=c++20", "-m32"}}) {
    const ProgramResult result =
        RunProgram({compile.compiler, "-x", compile.language, compile.standard, compile.width,
                    "-fsyntax-only", "-Wall", "-Wextra", "-Wpedantic", "-Werror", include, source});
    EXPECT_EQ(result.status, 0) << compile.language << " " << compile.width << "\n" << result.err;
  }
}

}  // namespace
}  // namespace sonvik::test
