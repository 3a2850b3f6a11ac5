#pragma once
// The printer's image commands as the PCX downloader sends them, the size
// text of the download windows and the image name a file gives.
#include <cstdint>
#include <string>

namespace tagwright {

// "1234 Bytes"; the windows start from "0 Byte" before a file is chosen.
std::string FileSizeText(int64_t size);
inline constexpr const char* NO_FILE_SIZE_TEXT = "0 Byte";
inline constexpr const char* NO_FILE_NAME_TEXT = "None";

// The image name a file name gives: the name without its last four
// characters (the ".pcx"), so "a.pc" gives an empty name. Characters that
// would end the quoted name in a command or break its line (the single
// quote and control characters) are left out: a file name must not change
// what the command does.
std::string ImageNameFromFileName(const std::string& fileName);

// IS<size>,'<name>' : the image data follows, exactly size bytes.
std::string ImageStoreHeader(int64_t size, const std::string& name);
// After the image data: recall the new image at 100,100 and print one label.
std::string ImageStoreTrailer(const std::string& name);
// IR<x>,<y>,'<name>' CR P1 CR, with x and y as typed.
std::string ImageRecallCommand(const std::string& x, const std::string& y, const std::string& name);
// ID'<name>'II: delete one image, then the image information.
std::string ImageDeleteCommand(const std::string& name);
inline constexpr const char* IMAGE_DELETE_ALL_COMMAND = "ID*II";
inline constexpr const char* IMAGE_INFORMATION_COMMAND = "II";

// The failure notices of a download cut short: how many of the file's
// bytes reached the printer.
std::string FileTransferFailureText(int64_t sent, int64_t size);
std::string PcxDownloadFailureText(int64_t sent, int64_t size);
// The same for a download the user cancelled.
std::string FileTransferCancelledText(int64_t sent, int64_t size);
std::string PcxDownloadCancelledText(int64_t sent, int64_t size);

}  // namespace tagwright
