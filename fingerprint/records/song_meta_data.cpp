/*
 * Keeps a song's texts as separate heap copies; each text is duplicated by CopyText before it is
 * stored, so no caller's pointer is retained.
 */
#include "fingerprint/records/song_meta_data.h"

#include <cstring>
#include <utility>

namespace sonvik {
namespace {

// The size includes the terminator, so "abc" takes 4 bytes; an empty text gets a 1-byte copy and
// stays distinct from null.
std::unique_ptr<char[]> CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t size = std::strlen(text) + 1;
  auto copy = std::make_unique_for_overwrite<char[]>(size);
  std::memcpy(copy.get(), text, size);
  return copy;
}

}  // namespace

CSongMetaData::CSongMetaData(const char* artist, const char* title, const char* album,
                             const char* supplier) {
  SetArtist(artist);
  SetTitle(title);
  SetAlbum(album);
  SetSupplier(supplier);
}

CSongMetaData::CSongMetaData(const CSongMetaData& other)
    : artist_(CopyText(other.GetArtist())),
      title_(CopyText(other.GetTitle())),
      album_(CopyText(other.GetAlbum())),
      supplier_(CopyText(other.GetSupplier())) {}

CSongMetaData& CSongMetaData::operator=(const CSongMetaData& other) {
  if (this != &other) {
    // Copy all four first, so that a failed allocation leaves this record as it was.
    CSongMetaData copy(other);
    // Moving a unique_ptr cannot throw, so from here all four texts change together.
    artist_ = std::move(copy.artist_);
    title_ = std::move(copy.title_);
    album_ = std::move(copy.album_);
    supplier_ = std::move(copy.supplier_);
  }
  return *this;
}

CSongMetaData::~CSongMetaData() = default;

void CSongMetaData::SetArtist(const char* text) {
  // The copy is complete before the old text is freed, so `text` may be the pointer that GetArtist
  // returned; the other setters work the same way.
  artist_ = CopyText(text);
}
void CSongMetaData::SetTitle(const char* text) {
  title_ = CopyText(text);
}
void CSongMetaData::SetAlbum(const char* text) {
  album_ = CopyText(text);
}
void CSongMetaData::SetSupplier(const char* text) {
  supplier_ = CopyText(text);
}

}  // namespace sonvik
