#pragma once

#include <memory>

namespace sonvik {

/// The four descriptive texts of a song. Each is an owned NUL-terminated copy, or null when unset.
/// Copies are deep. Setters and copies throw std::bad_alloc when memory runs out, leaving the
/// record unchanged. A record serves one thread at a time.
class CSongMetaData {
 public:
  /// Four null texts.
  CSongMetaData() = default;
  /// Stores a copy of each text; a null text stays null.
  CSongMetaData(const char* artist, const char* title, const char* album, const char* supplier);
  CSongMetaData(const CSongMetaData& other);
  CSongMetaData& operator=(const CSongMetaData& other);
  virtual ~CSongMetaData();

  /// The stored texts, or null. A pointer stays valid until its text is set again or the record
  /// is assigned to or destroyed.
  const char* GetArtist() const { return artist_.get(); }
  const char* GetTitle() const { return title_.get(); }
  const char* GetAlbum() const { return album_.get(); }
  const char* GetSupplier() const { return supplier_.get(); }

  /// Replace the stored text with a copy of `text` (null stores null).
  void SetArtist(const char* text);
  void SetTitle(const char* text);
  void SetAlbum(const char* text);
  void SetSupplier(const char* text);

 private:
  std::unique_ptr<char[]> artist_;
  std::unique_ptr<char[]> title_;
  std::unique_ptr<char[]> album_;
  std::unique_ptr<char[]> supplier_;
};

}  // namespace sonvik
