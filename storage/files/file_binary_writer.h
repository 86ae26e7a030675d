#pragma once

#include <cstddef>

#include "runtime/streams/field_writer.h"

namespace sonvik {

class COutputFile;

/// The binary stream writer over an output file: the fields are encoded as on a socket, and their
/// bytes appended to the file. A failure stays in the file's status. The file is not owned and
/// must outlive the writer; one writer is used by one thread at a time.
class CFileBinaryWriter : public CFieldWriter {
 public:
  explicit CFileBinaryWriter(COutputFile* file) : file_(file) {}

 protected:
  void AppendField(const void* bytes, size_t size) override;

 private:
  COutputFile* file_;
};

}  // namespace sonvik
