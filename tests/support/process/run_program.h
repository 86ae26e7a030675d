#pragma once

#include <string>
#include <vector>

namespace sonvik::test {

/// What a program run by RunProgram left behind.
struct ProgramResult {
  int status = -1;  ///< its exit status, or -1 when it did not exit normally
  std::string out;  ///< all it wrote to standard output
  std::string err;  ///< all it wrote to standard error
};

/// Runs `argv` (argv[0] is the program's path) to its end with `input` on its standard input and
/// `environment` ("NAME=value") added to this process's environment.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& environment = {});

/// The path of the program this process runs, for a test that runs its own program again as a
/// child with a `--gtest_filter` of its own; empty when it cannot be read.
std::string CurrentProgramPath();

/// Runs the disabled test `name` ("Suite.DISABLED_Case") of this program in a child process, with
/// `environment` added, and returns what the child left.
ProgramResult RunDisabledTestInChild(const std::string& name,
                                     const std::vector<std::string>& environment = {});

}  // namespace sonvik::test
