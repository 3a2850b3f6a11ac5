#include "download/core/image_commands.h"

namespace tagwright {

std::string FileSizeText(int64_t size) { return std::to_string(size) + " Bytes"; }

std::string ImageNameFromFileName(const std::string& fileName) {
  // The cut is measured on the full name, before characters are dropped: "it's.pcx" keeps four
  // characters and gives "its".
  const size_t keep = fileName.size() > 4 ? fileName.size() - 4 : 0;
  std::string name;
  for (size_t i = 0; i < keep; ++i) {
    // Unsigned, because bytes above 0x7F could otherwise be negative, compare below 0x20 and be
    // dropped.
    const unsigned char c = static_cast<unsigned char>(fileName[i]);
    if (c == '\'' || c < 0x20 || c == 0x7F) continue;
    name += static_cast<char>(c);
  }
  return name;
}

std::string ImageStoreHeader(int64_t size, const std::string& name) {
  return "IS" + std::to_string(size) + ",'" + name + "'";
}

std::string ImageStoreTrailer(const std::string& name) { return "\r\rIR100,100,'" + name + "'\rP1\r"; }

std::string ImageRecallCommand(const std::string& x, const std::string& y, const std::string& name) {
  return "IR" + x + "," + y + ",'" + name + "'\rP1\r";
}

std::string ImageDeleteCommand(const std::string& name) { return "ID'" + name + "'II"; }

namespace {
std::string EndText(const char* what, const char* end, int64_t sent, int64_t size) {
  return std::string(what) + " download " + end + ": " + std::to_string(sent) + " of " + std::to_string(size) +
         " bytes were sent.";
}
}  // namespace

std::string FileTransferFailureText(int64_t sent, int64_t size) { return EndText("Binary file", "failed", sent, size); }
std::string PcxDownloadFailureText(int64_t sent, int64_t size) { return EndText("PCX file", "failed", sent, size); }
std::string FileTransferCancelledText(int64_t sent, int64_t size) {
  return EndText("Binary file", "was cancelled", sent, size);
}
std::string PcxDownloadCancelledText(int64_t sent, int64_t size) {
  return EndText("PCX file", "was cancelled", sent, size);
}

}  // namespace tagwright
