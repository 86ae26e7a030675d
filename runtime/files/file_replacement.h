#pragma once

#include <sys/types.h>

#include <string>

namespace sonvik {

/// Puts a file that is written in one go in place whole or not at all. Begin makes an empty
/// temporary file beside the target; the caller writes the whole contents to Path(), by name and
/// from its start, and closes what it wrote through; Commit gives the file its owner and mode,
/// forces its data to the disk and renames it over the target in one step. Until then the target
/// stays as it was, and no reader of the target ever sees part of the new contents. A failure of
/// Commit, and Discard or the destructor before it, removes the temporary file: a failed write
/// leaves the target as it was and nothing beside it.
///
/// What a write in place gave the caller holds:
/// - A file that the caller may not write is refused, as opening it for writing would be (its
///   mode, its own ACL entries, an immutable attribute, a read-only mount): Begin fails with that
///   errno and makes nothing.
/// - A replaced file keeps its permission bits (rwx for owner, group and others), and its owner
///   and group where the writer may set them: a privileged writer keeps both, any other keeps the
///   group when it belongs to it, and else the file becomes the writer's. A new file gets what
///   any new file gets: 0666 less the umask (and what a default ACL of its folder gives), and the
///   writer as its owner, applied by the system as it makes the file. The umask is never changed,
///   not even for a moment, since it belongs to every thread of the process.
/// - A target that is a symbolic link is followed, through every link in a row, as the system
///   follows it: the file it names is written, in that file's own folder, and the link stays. A
///   link that names no file yet makes that file.
/// - A target that exists and is no regular file (a pipe, a terminal, a device, a directory) is
///   written in place: Path() is the target, nothing is made beside it, and Commit only succeeds.
///   A rename would put a plain file where a device stood or a reader waits on a pipe; a directory
///   refuses the caller's open.
/// - Any name that the target's folder takes works. The temporary name is the (link-resolved)
///   target's followed by "." and six random letters and digits, made with O_CREAT | O_EXCL: never
///   a file that existed, whoever else writes in that folder. Where that would pass the folder's
///   longest name, the target's name is cut, between two characters of a UTF-8 name, to make room.
///
/// What it asks beyond a write in place:
/// - Room for the old and the new file at once, until Commit.
/// - The right to make files in the target's folder, and to replace the target there: a folder
///   that the caller may not write refuses, and so does a sticky one (like /tmp) where the target
///   is another user's.
/// - It is a new file under the old name: another name (hard link) of the old file keeps the old
///   contents, and the old file's own ACL entries, extended attributes, set-id and sticky bits
///   stay with the old file and are not carried over.
///
/// Commit syncs the temporary file (fsync) before the rename. Without it a machine that stops soon
/// after the rename may show the target with none or part of its new data on file systems that
/// write data after the rename: the cut file this class is to prevent. Some file systems (NFS,
/// quotas) also report a full disk only there. The folder is not synced: after such a stop the
/// target is the old file or the new one, each whole. Since a replaced file's contents may be
/// private, the temporary file for one is its writer's alone until Commit.
///
/// Signals: nothing here installs a signal handler, which belongs to the host. A program that
/// wants no temporary file left when a signal ends it removes it in its own handler:
/// TemporaryPath() names it from Begin to the end of Commit or Discard, in a text that stays in
/// place until the next Begin or the destructor, and unlink is safe in a handler. The program
/// blocks those signals around Begin, Commit and Discard and publishes or clears the pointer
/// inside, so that its handler never sees a file that is not there yet or no longer its own.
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
  /// nothing made, when the target cannot be looked at or written, or no file can be made beside
  /// it (a missing folder, a name under a file, a folder without the right to write in it, a name
  /// longer than the folder takes).
  bool Begin(const std::string& target);

  /// Where the caller writes the contents: the temporary file, or the target for one written in
  /// place. Empty before Begin.
  const std::string& Path() const { return path_; }

  /// The temporary file while there is one, else null (before Begin, for a target written in
  /// place, and after Commit or Discard).
  const char* TemporaryPath() const;

  /// Puts the written file in place with its owner and mode. True at once for a target written in
  /// place. False when the mode cannot be set, the data not synced or the rename not made (or
  /// Begin has not succeeded): the temporary file is then removed and the target is as it was.
  bool Commit();

  /// Removes the temporary file, leaving the target as it was. Keeps errno.
  void Discard();

 private:
  enum class State { kNone, kInPlace, kTemporary };

  /// Gives the temporary file the owner and group it is to have, as far as the writer may.
  bool KeepOwner();

  State state_ = State::kNone;
  std::string path_;
  /// What Commit renames onto: the target, through its links.
  std::string target_;
  /// The temporary file, held open to set its mode and sync it whatever the caller did by name.
  int descriptor_ = -1;
  /// What the file is to have, and what the temporary file was made with.
  mode_t mode_ = 0;
  mode_t temporaryMode_ = 0;
  /// The replaced file's owner and group where they differ from the temporary file's; fchown's
  /// "leave as it is" where they do not.
  static constexpr uid_t kUnchangedOwner = static_cast<uid_t>(-1);
  static constexpr gid_t kUnchangedGroup = static_cast<gid_t>(-1);
  uid_t owner_ = kUnchangedOwner;
  gid_t group_ = kUnchangedGroup;
};

}  // namespace sonvik
