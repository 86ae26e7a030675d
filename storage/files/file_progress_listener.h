#pragma once

namespace sonvik {

/// Told by a `.fp` recorder how full its current file is and when a file is finished. Implemented
/// by the user; the recorder does not own it and calls it on the recording thread, with the
/// recorder's lock held.
class CFileProgressListener {
 public:
  virtual ~CFileProgressListener() = default;
  /// The file `fileName` is complete and closed.
  virtual void FileFinished(const char* fileName) = 0;
  /// The current file holds `percent` of the blocks it is to hold.
  virtual void Progress(float percent) = 0;
};

}  // namespace sonvik
