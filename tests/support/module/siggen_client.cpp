#include "tests/support/module/siggen_client.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace sonvik::test {

const LoadedModule* LoadedModule::Load(const char* path) {
  static const LoadedModule* loaded = [path]() -> const LoadedModule* {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static LoadedModule module = FromLibrary(library);
    return module.siggen && module.workorder ? &module : nullptr;
  }();
  return loaded;
}

LoadedModule LoadedModule::FromLibrary(void* library) {
  LoadedModule module;
  module.query =
      reinterpret_cast<QVADModuleQueryInterfaceFn>(dlsym(library, "QVADModuleQueryInterface"));
  if (module.query == nullptr) return module;
  module.siggen = reinterpret_cast<const SiggenInterface*>(module.query("siggen"));
  module.workorder = reinterpret_cast<const WorkorderInterface*>(module.query("workorder"));
  return module;
}

SiggenReply RunSiggen(const LoadedModule& module, const SiggenRequest& request,
                      const std::vector<uint8_t>& pcm) {
  const SiggenInterface& siggen = *module.siggen;
  SiggenReply reply;
  SiggenStatus status;
  CSiggenSession* session = nullptr;
  reply.create = siggen.Create(request.channels, request.sampleRate, request.bitsPerSample,
                               request.options, &session, &status);
  if (reply.create != SiggenOk) return reply;
  Workorder* order = nullptr;
  if (request.id != nullptr) {
    module.workorder->Create(&order, session);
    module.workorder->Set(order, nullptr, nullptr, request.id, nullptr);
  }

  std::vector<uint8_t> piece;
  size_t done = 0;
  for (size_t turn = 0; done < pcm.size(); ++turn) {
    size_t bytes = pcm.size() - done;
    if (!request.pieces.empty()) {
      bytes = std::min(bytes, request.pieces[turn % request.pieces.size()]);
    }
    // Spare room in front, so that the piece can start at any byte of an 8-byte boundary.
    piece.assign(bytes + 8 + request.misalignment, 0);
    uint8_t* start = piece.data() + (8 - reinterpret_cast<uintptr_t>(piece.data()) % 8) % 8 +
                     request.misalignment;
    std::memcpy(start, pcm.data() + done, bytes);
    reply.writes.push_back(siggen.Write(session, start, static_cast<uint32_t>(bytes), &status));
    done += bytes;
  }
  reply.finish = siggen.Write(session, nullptr, 0, &reply.finishStatus);

  uint32_t size = 0;
  reply.size = siggen.GetResultSize(session, &size, &status);
  if (reply.size == SiggenOk) {
    std::vector<char> text(size);
    reply.result = siggen.GetResult(session, text.data(), size, &status);
    if (reply.result == SiggenOk && size > 0) reply.xml.assign(text.data(), size - 1);
  }
  siggen.Destroy(&session, &status);
  if (order != nullptr) module.workorder->Destroy(order);
  return reply;
}

namespace {

// The text between `open` and the next `close` at or after `from`; empty when either is missing.
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    size_t from = 0) {
  const size_t begin = text.find(open, from);
  if (begin == std::string::npos) return {};
  const size_t end = text.find(close, begin + open.size());
  return end == std::string::npos ? std::string()
                                  : text.substr(begin + open.size(), end - begin - open.size());
}

}  // namespace

std::vector<ResultElement> ParseResult(const std::string& xml) {
  // Plain searches rather than std::regex, whose matcher recurses per character and cannot take
  // the Base64 text of an hour of audio.
  static const char* const kValues[] = {"COMP_TIME",   "TOTAL_TIME", "CHANNELS", "SAMPLE_RATE",
                                        "SAMPLE_SIZE", "OFFSET",     "DURATION", "WORKORDER_ID"};
  std::vector<ResultElement> elements;
  for (size_t at = xml.find("<FINGERPRINT "); at != std::string::npos;
       at = xml.find("<FINGERPRINT ", at + 1)) {
    const size_t end = xml.find("</FINGERPRINT>", at);
    const std::string body = xml.substr(at, end == std::string::npos ? end : end - at);
    ResultElement fields{{"ALG", Between(body, "ALG=\"", "\"")},
                         {"BUILD", Between(body, "BUILD=\"", "\"")},
                         {"COUNT", Between(body, "COUNT=\"", "\"")},
                         {"DATA", Between(body, "ENCODING=\"Base64\">", "</DATA>")}};
    for (const char* name : kValues) {
      const std::string open = std::string("<") + name;
      if (body.find(open) == std::string::npos) continue;
      const std::string element = Between(body, open, std::string("</") + name + ">");
      fields[name] = element.substr(element.find('>') + 1);
    }
    elements.push_back(std::move(fields));
  }
  return elements;
}

std::string WithoutTimeDigits(std::string xml) {
  for (const std::string tag : {"<COMP_TIME UNITS=\"ms\">", "<TOTAL_TIME UNITS=\"ms\">"}) {
    for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
      for (size_t digit = at + tag.size(); digit < xml.size() && xml[digit] != '<';) {
        if (xml[digit] >= '0' && xml[digit] <= '9') {
          xml.erase(digit, 1);
        } else {
          ++digit;
        }
      }
    }
  }
  return xml;
}

std::vector<uint8_t> DecodeBase64(const std::string& text) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  if (text.size() % 4 != 0) return {};
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      // One '=' leaves two bytes of the group, two leave one.
      if (i + 2 < text.size()) return {};
      break;
    }
    const char* at = std::strchr(kAlphabet, text[i]);
    if (at == nullptr || text[i] == '\0') return {};
    bits = (bits << 6) | static_cast<uint32_t>(at - kAlphabet);
    if (++count % 4 == 0) {
      bytes.push_back(static_cast<uint8_t>(bits >> 16));
      bytes.push_back(static_cast<uint8_t>(bits >> 8));
      bytes.push_back(static_cast<uint8_t>(bits));
      bits = 0;
    }
  }
  if (count % 4 == 2) bytes.push_back(static_cast<uint8_t>(bits >> 4));
  if (count % 4 == 3) {
    bytes.push_back(static_cast<uint8_t>(bits >> 10));
    bytes.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return bytes;
}

std::vector<uint32_t> LittleEndianWords(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> words(bytes.size() / 4);
  for (size_t i = 0; i < words.size(); ++i) {
    words[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
               static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
  }
  return words;
}

}  // namespace sonvik::test
