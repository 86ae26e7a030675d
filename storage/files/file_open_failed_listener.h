#pragma once

namespace sonvik {

/// Told by a `.fp` recorder when it cannot create a file. Implemented by the user; the recorder
/// does not own it, never destroys it through this interface, and calls it on the recording
/// thread, with the recorder's lock held.
class CFileOpenFailedListener {
 public:
  virtual void FileOpenFailed(const char* fileName) = 0;

 protected:
  ~CFileOpenFailedListener() = default;
};

}  // namespace sonvik
