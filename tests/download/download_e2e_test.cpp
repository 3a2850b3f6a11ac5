// The download windows against the virtual printer, over loopback Ethernet
// and its pseudo-terminal: a file and a PCX image reach it byte for byte,
// a transfer the printer cuts short is reported as failed, and after a
// serial transfer the next window's command still goes out.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "doubles/loopback.h"
#include "download/file_transfer_window.h"
#include "download/pcx_downloader_window.h"
#include "download/pcx_preview.h"
#include "e2e_fixture.h"
#include "window_driver.h"

namespace tagwright {
namespace {

using test::WindowDriver;

// Runs the download windows against a virtual printer and compares what they tell the user with
// what the printer logged. Each test connects first, because TransferFile and StoreImage
// dereference port; these two write a file, queue its path as the chooser's answer and press the
// window's buttons. The log gives bytes and events while the printer runs, and the dump of stored
// images comes from Stop. Pattern and StoreBytes build the expected bytes, and Hex and Upper bring
// both sides of the image comparison to one notation.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  // 131 * 4096 is a multiple of 256, so without the i / 4096 term every 4096-byte block would be
  // the same and a repeated or swapped block would go unnoticed. With it, byte 0 is 0 and byte
  // 4096 is 1.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  return s;
}

std::string ReadFixture(const char* name) {
  QFile f(QString::fromLatin1(PCX_FIXTURE_DIR) + "/" + name);
  // A function that returns a value cannot use ASSERT_TRUE, so a fixture that does not open marks
  // the test as failed and reads as an empty string.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  const QByteArray all = f.readAll();
  return std::string(all.constData(), static_cast<size_t>(all.size()));
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned because a plain char from 0x80 up may be negative, and c >> 4
  // would then index before the table. 0xAB gives "AB".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The printer's stored image, in the dump's hexadecimal.
std::string StoredImage(const nlohmann::json& dump, const std::string& name) {
  for (const auto& image : dump.value("images", nlohmann::json::array()))
    if (image.value("name", "") == name) return image.value("data", "");
  // No hexadecimal text looks like this, so a missing image cannot pass for an empty one.
  return "<none>";
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class DownloadEndToEnd : public EndToEndTest {
 protected:
  QString MakeFile(const QString& name, const std::string& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  // The path is queued before "..." is pressed, as the chooser takes its answer during that press.
  // The window is gone when this returns, so later checks see the port as the window left it.
  void TransferFile(const std::string& bytes) {
    FileTransferWindow w(*port);
    services.files.answers.push_back(MakeFile("data.bin", bytes));
    WindowDriver::Press(w, "...");
    WindowDriver::Press(w, "DownLoad");
  }
  void StoreImage(const std::string& image) {
    PcxDownloaderWindow w(*port);
    services.files.answers.push_back(MakeFile("logo.pcx", image));
    WindowDriver::Press(w, "...");
    WindowDriver::Press(w, "DownLoad");
  }
  // The whole stream of one store. A 10-byte image gives IS10,'logo', the 10 bytes, then the
  // recall at 100,100 and the print; the name is that of logo.pcx, which StoreImage writes.
  static std::string StoreBytes(const std::string& image) {
    return "IS" + std::to_string(image.size()) + ",'logo'" + image + "\r\rIR100,100,'logo'\rP1\r";
  }

  QTemporaryDir folder;
};

TEST_F(DownloadEndToEnd, AFileReachesThePrinterWholeOverEthernet) {
  ConnectEthernet();
  // 10000 bytes: two whole 4096-byte Ethernet pieces and a rest of 1808.
  const std::string bytes = Pattern(4096 * 2 + 1808);
  TransferFile(bytes);
  EXPECT_EQ(Texts(), std::vector<QString>{"Binary file download is completed."});
  EXPECT_EQ(Received(bytes.size()), bytes);
  EXPECT_TRUE(alerts.entries.empty());
}

TEST_F(DownloadEndToEnd, APcxImageIsStoredAndTestPrintedOverEthernet) {
  ConnectEthernet();
  const std::string image = ReadFixture("palette_8bit.pcx") + Pattern(5120 * 2);  // more than one piece
  StoreImage(image);
  EXPECT_EQ(Texts(), std::vector<QString>{"PCX file download is completed."});
  const std::string expected = StoreBytes(image);
  EXPECT_EQ(Received(expected.size()), expected);
  ASSERT_TRUE(vp->WaitForLog([](const test::VirtualPrinterLog& log) { return !log.labels.empty(); }));
  const nlohmann::json dump = vp->Stop();
  EXPECT_EQ(Upper(StoredImage(dump, "logo")), Hex(image));
}

// Delays the n-th connection until the printer has stopped listening, so
// that it is refused rather than raced.
class WaitingSockets : public TcpSocketFactory {
 public:
  WaitingSockets(TcpSocketFactory& real, std::function<void(int)> before) : real_(real), before_(std::move(before)) {}
  std::unique_ptr<TcpSocket> NewSocket() override {
    // The count is raised first, so the hook sees 1 for the first connection, and it runs before
    // the socket exists: blocking in it holds back the connect itself.
    before_(++made_);
    return real_.NewSocket();
  }

 private:
  TcpSocketFactory& real_;
  std::function<void(int)> before_;
  int made_ = 0;
};

TEST_F(DownloadEndToEnd, AFileTransferThePrinterRefusesPartWayIsReportedAsFailed) {
  // Connection 1 is the window's connect, 2 the keep-open one, 3 and 4 the
  // first two pieces; from 5 on the printer refuses.
  test::VirtualPrinterOptions options;
  options.args = {"--refuse-from", "5"};
  StartPrinter(options);
  platform = linux.Get();
  platform.clock = &clock;
  WaitingSockets sockets(*platform.tcp, [this](int n) {
    if (n == 5) vp->WaitForLog([](const test::VirtualPrinterLog& log) { return !log.Events("fault").empty(); });
  });
  platform.tcp = &sockets;
  port = std::make_unique<PrinterPort>(platform, alerts);
  port->SetPortName("ETHERNET");
  port->SetNetworkParameters("127.0.0.1", vp->Port());
  ASSERT_EQ(port->Open(), 1);

  const std::string bytes = Pattern(4096 * 3 + 10);
  TransferFile(bytes);
  EXPECT_EQ(Texts(), std::vector<QString>{"Binary file download failed: 8192 of 12298 bytes were sent."});
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(Received(8192), bytes.substr(0, 8192));
  ASSERT_EQ(alerts.entries.size(), 1u);  // the connect error, once
  EXPECT_EQ(alerts.entries[0].title, "Error");
}

TEST_F(DownloadEndToEnd, AnImageThePrinterResetsInsideAPieceIsReportedAsFailed) {
  // Real pauses: the reset falls into the 500 ms inside the first piece.
  portClock = &SystemClock();
  test::VirtualPrinterOptions options;
  options.args = {"--reset-after-bytes", "4096@4"};  // 1 connect, 2 keep-open, 3 header, 4 first piece
  ConnectEthernet(options);
  const std::string image = Pattern(5120 * 2 + 33);
  StoreImage(image);
  EXPECT_EQ(Texts(), std::vector<QString>{"PCX file download failed: 0 of 10273 bytes were sent."});
  const test::VirtualPrinterLog log = vp->ReadLog();
  EXPECT_EQ(log.ReceivedOverTcp().find("IR100,100"), std::string::npos);
  EXPECT_TRUE(log.labels.empty());
}

// Against a printer on loopback that stops taking the bytes of one
// connection and resets it: the window fails, with a count no larger than
// what the printer's side took, and sends nothing after it.
struct CutCase {
  const char* name;
  bool image;      // PCX store, else File Transfer
  size_t size;     // of the file
  int connection;  // the one that is cut (1 connect, 2 keep-open, then the writes)
  long readLimit;  // bytes the printer reads of it before the reset
  const char* text;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutTransferTest : public DownloadEndToEnd, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTransferTest, IsReportedAsFailedWithATrueCount) {
  const CutCase& c = GetParam();
  test::LoopbackPrinter printer({{c.connection, {c.readLimit, true}}});
  platform = linux.Get();
  platform.clock = &clock;
  port = std::make_unique<PrinterPort>(platform, alerts);
  port->SetPortName("ETHERNET");
  port->SetNetworkParameters("127.0.0.1", printer.Port());
  ASSERT_EQ(port->Open(), 1);
  const std::string bytes = Pattern(c.size);
  if (c.image)
    StoreImage(bytes);
  else
    TransferFile(bytes);
  EXPECT_EQ(Texts(), std::vector<QString>{QString::fromLatin1(c.text)});
  const std::vector<std::string> seen = printer.Connections();
  EXPECT_EQ(seen.size(), static_cast<size_t>(c.connection)) << "nothing is sent after the cut";
  EXPECT_TRUE(alerts.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutTransferTest,
                         ::testing::Values(
                             // The second piece of four (connection 4) is taken to 1000 bytes.
                             CutCase{"FileInsideAPiece", false, 4096 * 3 + 10, 4, 1000,
                                     "Binary file download failed: 4096 of 12298 bytes were sent."},
                             // The first image piece (connection 4, after the header's).
                             CutCase{"ImageInsideAPiece", true, 5120 * 2 + 33, 4, 1000,
                                     "PCX file download failed: 0 of 10273 bytes were sent."},
                             // The last piece is read whole and then reset: its bytes may be lost.
                             CutCase{"FileAfterTheLastPiece", false, 4096 + 10, 4, 10,
                                     "Binary file download failed: 4096 of 4106 bytes were sent."},
                             // The trailer's connection (header 3, pieces 4 and 5, trailer 6).
                             CutCase{"ImageAfterTheTrailer", true, 5120 + 33, 6, 1,
                                     "PCX file download failed: 5153 of 5153 bytes were sent."}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST_F(DownloadEndToEnd, OverThePtyAFileGoesWholeAndTheNextWindowStillWorks) {
  ConnectSerial();
  const std::string bytes = Pattern(5120 * 2 + 2560);
  TransferFile(bytes);
  EXPECT_EQ(Texts(), std::vector<QString>{"Binary file download is completed."});
  ASSERT_TRUE(vp->WaitForLog([&](const test::VirtualPrinterLog& log) {
    return log.received.count(0) && log.received.at(0).size() >= bytes.size();
  }));
  EXPECT_EQ(vp->ReadLog().received.at(0), bytes);
  EXPECT_TRUE(port->HasHandle());
  EXPECT_FALSE(port->KeepOpen());

  PcxDownloaderWindow other(*port);
  WindowDriver::Press(other, "Image Information");
  ASSERT_TRUE(vp->WaitForLog([](const test::VirtualPrinterLog& log) { return !log.Events("images").empty(); }));
  EXPECT_EQ(vp->ReadLog().received.at(0), bytes + "II");
  EXPECT_TRUE(alerts.entries.empty());
}

TEST_F(DownloadEndToEnd, OverThePtyAnImageIsStoredByteForByte) {
  ConnectSerial();
  const std::string image = ReadFixture("truecolor_24bit.pcx") + Pattern(5120);
  StoreImage(image);
  EXPECT_EQ(Texts(), std::vector<QString>{"PCX file download is completed."});
  const std::string expected = StoreBytes(image);
  ASSERT_TRUE(vp->WaitForLog([&](const test::VirtualPrinterLog& log) { return !log.labels.empty(); }));
  EXPECT_EQ(vp->ReadLog().received.at(0), expected);
  const nlohmann::json dump = vp->Stop();
  EXPECT_EQ(Upper(StoredImage(dump, "logo")), Hex(image));
}

}  // namespace
}  // namespace tagwright
