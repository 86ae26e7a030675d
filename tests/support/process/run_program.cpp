#include "tests/support/process/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace sonvik::test {
namespace {

// A file in the temporary folder that is removed with the object.
class TemporaryFile {
 public:
  TemporaryFile() {
    char name[] = "/tmp/sonvik-program-XXXXXX";
    const int descriptor = mkstemp(name);
    if (descriptor >= 0) close(descriptor);
    path_ = name;
  }
  ~TemporaryFile() { (void)std::remove(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }
  std::string Read() const {
    std::string text;
    if (FILE* file = std::fopen(path_.c_str(), "rb")) {
      char piece[65536];
      for (size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;)
        text.append(piece, got);
      (void)std::fclose(file);
    }
    return text;
  }

 private:
  std::string path_;
};

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& environment) {
  // Files rather than pipes: the program may write any amount to either stream without a reader.
  TemporaryFile in, out, err;
  if (FILE* file = std::fopen(in.Path().c_str(), "wb")) {
    // A short write shows in what the program reads, which is what the test looks at.
    (void)std::fwrite(input.data(), 1, input.size(), file);
    (void)std::fclose(file);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.Path().c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.Path().c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.Path().c_str(), O_WRONLY, 0);

  std::vector<std::string> arguments = argv;
  std::vector<std::string> variables = environment;
  for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
  std::vector<char*> argumentPointers = Pointers(arguments);
  std::vector<char*> variablePointers = Pointers(variables);

  ProgramResult result;
  pid_t child = 0;
  if (posix_spawnp(&child, argumentPointers[0], &actions, nullptr, argumentPointers.data(),
                   variablePointers.data()) == 0) {
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
      result.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = out.Read();
  result.err = err.Read();
  return result;
}

std::string CurrentProgramPath() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

ProgramResult RunDisabledTestInChild(const std::string& name,
                                     const std::vector<std::string>& environment) {
  return RunProgram(
      {CurrentProgramPath(), "--gtest_filter=" + name, "--gtest_also_run_disabled_tests"}, "",
      environment);
}

}  // namespace sonvik::test
