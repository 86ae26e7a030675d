#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sonvik/module.h"

namespace sonvik::test {

/// The module loaded with dlopen, as a host loads it, and the records it hands out. Loaded once per
/// process and never unloaded, so that tests on several threads share it.
struct LoadedModule {
  /// Loads the module at `path` (the tests pass SONVIK_MODULE_PATH); null when it cannot be loaded
  /// or lacks a record.
  static const LoadedModule* Load(const char* path);
  /// The records of a module that the caller opened with dlopen (`library` is its handle); the
  /// fields are null where the module lacks a record.
  static LoadedModule FromLibrary(void* library);

  QVADModuleQueryInterfaceFn query = nullptr;
  const SiggenInterface* siggen = nullptr;
  const WorkorderInterface* workorder = nullptr;
};

/// One siggen session from Create to Destroy, fed the same way a host feeds it.
struct SiggenRequest {
  uint32_t channels = 2;
  uint32_t sampleRate = 44100;
  uint32_t bitsPerSample = 16;
  const char* options = "";
  const char* id = nullptr;  ///< set as the work-order id when not null
  /// Bytes per Write, used in turn and repeated; empty: one Write of everything.
  std::vector<size_t> pieces;
  /// Bytes by which each Write's buffer lies past an 8-byte boundary.
  size_t misalignment = 0;
};

/// The codes of each step of a session and the document it gave.
struct SiggenReply {
  uint32_t create = 0;
  std::vector<uint32_t> writes;
  uint32_t finish = 0;
  SiggenStatus finishStatus{};
  uint32_t size = 0;    ///< GetResultSize's code
  uint32_t result = 0;  ///< GetResult's code
  std::string xml;      ///< without its NUL; empty unless GetResult succeeded
};

SiggenReply RunSiggen(const LoadedModule& module, const SiggenRequest& request,
                      const std::vector<uint8_t>& pcm);

/// The values of one FINGERPRINT element of a result document, by element name ("DATA",
/// "DURATION", ...), with "ALG", "BUILD" and "COUNT" for the attributes of the element and of DATA.
using ResultElement = std::map<std::string, std::string>;

/// The FINGERPRINT elements of `xml` in document order.
std::vector<ResultElement> ParseResult(const std::string& xml);

/// `xml` with the digits of its COMP_TIME and TOTAL_TIME values removed: they differ from run to
/// run, but anything else in them (a separator a locale slipped in) stays.
std::string WithoutTimeDigits(std::string xml);

/// The bytes of Base64 `text` (RFC 4648); empty for text that is not Base64.
std::vector<uint8_t> DecodeBase64(const std::string& text);

/// Little-endian u32 words of `bytes` (a trailing partial word is dropped).
std::vector<uint32_t> LittleEndianWords(const std::vector<uint8_t>& bytes);

}  // namespace sonvik::test
