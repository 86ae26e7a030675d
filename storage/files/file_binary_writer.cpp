#include "storage/files/file_binary_writer.h"

#include "storage/files/output_file.h"

namespace sonvik {

void CFileBinaryWriter::AppendField(const void* bytes, size_t size) {
  file_->Write(bytes, size);
}

}  // namespace sonvik
