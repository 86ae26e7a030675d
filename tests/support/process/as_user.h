#pragma once

// A piece of a test run in a child process as another user, for what a caller without rights
// meets: the child takes the user, group and groups, runs the piece and exits with its result.
// Header only.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace sonvik::test {

/// The user and group that have no rights of their own on a Debian system.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

/// Who the child runs as.
struct UserIds {
  uid_t user;
  gid_t group;
  std::vector<gid_t> groups;  ///< the supplementary groups
};

/// A user without rights: nobody, when this process is root (and may become anyone), else this
/// process's own user, which already has none.
inline UserIds UnprivilegedUser() {
  if (geteuid() == 0) return {kNobody, kNoGroup, {}};
  return {geteuid(), getegid(), {}};
}

/// The status that a child exits with when it could not become the user.
inline constexpr int kCouldNotBecomeUser = 126;

/// Makes this process `ids`, by system calls alone, so that a child may call it between fork and
/// exec; nothing to do when it already is. False when it may not.
inline bool BecomeUser(const UserIds& ids) {
  if (ids.user == geteuid() && ids.group == getegid()) return true;
  return setgroups(ids.groups.size(), ids.groups.data()) == 0 && setgid(ids.group) == 0 &&
         setuid(ids.user) == 0;
}

/// Runs `piece` in a child made by fork, as `ids` (this process's ids stay as they are), and
/// returns what it returned, 0 to 125; kCouldNotBecomeUser when the child could not take the
/// ids, and -1 when it ended otherwise. Call it while this process runs no other thread, since
/// the child runs more than the calls that are safe after fork in a process of many.
inline int RunAsUser(const UserIds& ids, const std::function<int()>& piece) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(BecomeUser(ids) ? piece() : kCouldNotBecomeUser);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace sonvik::test
