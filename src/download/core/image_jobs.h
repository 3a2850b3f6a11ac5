#pragma once
// The jobs of the PCX File Downloader as plain operations: an image stored
// under a name and test-printed, a stored image recalled and printed, one
// or all deleted, the image information asked for. The window gathers the
// fields and calls these; the command line does the same.
#include <cstdint>
#include <string>

#include "download/core/piece_transfer.h"

namespace tagwright {

class PrinterPort;

inline constexpr const char* PCX_DOWNLOAD_COMPLETED_TEXT = "PCX file download is completed.";
inline constexpr const char* TYPE_IMAGE_NAME_TEXT = "Please,\n\ntype image name!";

// Image Store (IS) with the port kept open: the header with size and name,
// then exactly size bytes of the image from reader in 5120-byte pieces,
// then the trailer that recalls the image at 100,100 and prints one label;
// on Ethernet the last connection is half-closed and the printer's end
// waited for. Nothing of the image goes when the header did not, and no
// trailer after a piece that failed, a reader that ran short or a cancel.
// sent counts image bytes. The end is told through notices.
TransferOutcome StoreImage(PrinterPort& port, PieceReader& reader, int64_t size, const std::string& name,
                           DownloadNotices& notices, TransferWatch* watch = nullptr);

enum class ImageCommandResult {
  Sent,          // the command was delivered
  NoName,        // nothing was sent: the name is empty (told through notices)
  NotDelivered,  // the write failed (the port has told the user)
};

// Image Recall (IR) at x,y as typed, and one label printed.
ImageCommandResult RecallImage(PrinterPort& port, const std::string& name, const std::string& x, const std::string& y,
                               DownloadNotices& notices);
// Image Delete (ID) of one image, then the image information.
ImageCommandResult DeleteImage(PrinterPort& port, const std::string& name, DownloadNotices& notices);
ImageCommandResult DeleteAllImages(PrinterPort& port);
// Image Information (II): the printer prints its list; no reply is read.
ImageCommandResult RequestImageInformation(PrinterPort& port);

}  // namespace tagwright
