#pragma once

#include <sys/types.h>

#include <string>

namespace sonvik {

/// Puts a file that is written in one go in place whole or not at all. Begin makes an empty
/// temporary file beside the target; the caller writes the whole contents to Path(), by name and
/// from its start, and closes what it wrote through; Commit gives the file its mode, forces its
/// data to the disk and renames it over the target in one step. Until then the target stays as it
/// was, and no reader of the target ever sees part of the new contents. A failure of Commit, and
/// Discard or the destructor before it, removes the temporary file: a failed write leaves the
/// target as it was and nothing beside it.
///
/// - Mode: a replaced file keeps its permission bits (rwx for owner, group and others). A new
///   file gets those of any new file, 0666 less the umask (and what a default ACL of its folder
///   gives), applied by the system as it makes the file: the umask is never changed, not even for
///   a moment, since it belongs to every thread of the process. The file is its writer's: the old
///   file's owner, group, set-id and sticky bits and extended attributes are not carried over,
///   and another name (hard link) of the old file keeps the old contents.
/// - A target that is a symbolic link is followed: the file it names is replaced, in its own
///   folder, and the link stays. A link that names nothing is replaced by the file.
/// - A target that exists and is no regular file (a pipe, a terminal, a device, a directory) is
///   written in place: Path() is the target, nothing is made beside it, and Commit only succeeds.
///   A rename would put a plain file where a device stood or a reader waits on a pipe; a directory
///   refuses the caller's open.
/// - The temporary name is the (link-resolved) target's followed by "." and six random letters
///   and digits, made with O_CREAT | O_EXCL: never a file that existed, whoever else writes in
///   that folder. So the caller needs the right to create files in the target's folder, and the
///   target's name room for seven more characters. Since a replaced file's contents may be
///   private, the temporary file for one is its owner's alone until Commit.
/// - Commit syncs the temporary file (fsync) before the rename. Without it a machine that stops
///   soon after the rename may show the target with none or part of its new data on file systems
///   that write data after the rename: the cut file this class is to prevent. Some file systems
///   (NFS, quotas) also report a full disk only there. The folder is not synced: after such a
///   stop the target is the old file or the new one, each whole.
/// - Signals: nothing here installs a signal handler, which belongs to the host. A program that
///   wants no temporary file left when a signal ends it removes it in its own handler:
///   TemporaryPath() names it from Begin to the end of Commit or Discard, in a text that stays in
///   place until the next Begin or the destructor, and unlink is safe in a handler. The program
///   blocks those signals around Begin, Commit and Discard and publishes or clears the pointer
///   inside, so that its handler never sees a file that is not there yet or no longer its own.
///
/// Failures return false with errno telling why. One object is used by one thread at a time;
/// objects for different targets by any threads. When two write the same target at once, the
/// last Commit wins, whole.
class CFileReplacement {
 public:
  CFileReplacement() = default;
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;
  /// Discards a temporary file that Commit has not put in place.
  ~CFileReplacement();

  /// Prepares to write `target` whole, after discarding what an earlier Begin left. False, with
  /// nothing made, when the target cannot be looked at or no file can be made beside it (a
  /// missing folder, a name under a file, a folder without the right to write in it).
  bool Begin(const std::string& target);

  /// Where the caller writes the contents: the temporary file, or the target for one written in
  /// place. Empty before Begin.
  const std::string& Path() const { return path_; }

  /// The temporary file while there is one, else null (before Begin, for a target written in
  /// place, and after Commit or Discard).
  const char* TemporaryPath() const;

  /// Puts the written file in place with its mode. True at once for a target written in place.
  /// False when the mode cannot be set, the data not synced or the rename not made (or Begin has
  /// not succeeded): the temporary file is then removed and the target is as it was.
  bool Commit();

  /// Removes the temporary file, leaving the target as it was. Keeps errno.
  void Discard();

 private:
  enum class State { kNone, kInPlace, kTemporary };

  State state_ = State::kNone;
  std::string path_;
  /// What Commit renames onto: the target, through its links.
  std::string target_;
  /// The temporary file, held open to set its mode and sync it whatever the caller did by name.
  int descriptor_ = -1;
  mode_t mode_ = 0;
  mode_t temporaryMode_ = 0;
};

}  // namespace sonvik
