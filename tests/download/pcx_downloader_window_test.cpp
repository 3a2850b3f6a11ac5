// "PCX File Downloader": choosing an image fills the three names and the
// preview; the store sends IS, the image in 5120-byte pieces and the test
// print, and stops at a failed write; delete, recall and information send
// their commands; empty names are refused.
#include "download/pcx_downloader_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "download/pcx_preview.h"
#include "download_fixture.h"

namespace tagwright {
namespace {

using test::PatternBytes;

// Runs the PCX window against a scripted printer and compares the bytes sent, the messages and the
// preview with fixed expectations. PcxDownloaderWindowTest gives its tests one serial connection
// and one window, and Choose creates a file, queues the dialog's answer and clicks "...". The
// failure cases connect a port of their own, as its kind varies. Hooks that act in mid-transfer
// count on the order of writes: the header is write 0, the first piece write 1, and the test print
// comes last.
std::string ReadFixture(const char* name) {
  QFile f(QString::fromLatin1(PCX_FIXTURE_DIR) + "/" + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  const QByteArray all = f.readAll();
  return std::string(all.constData(), static_cast<size_t>(all.size()));
}

class PcxDownloaderWindowTest : public test::DownloadFixture {
 protected:
  // An override replaces the base class's SetUp, so that has to be called from here, before the
  // fixture's helpers are used.
  void SetUp() override {
    DownloadFixture::SetUp();
    script = Connect(PortKind::Serial);
    window = std::make_unique<PcxDownloaderWindow>(*printer.port);
  }
  // Three groups have a field called "Image Name", so the group's title is needed to tell them
  // apart.
  QLineEdit* StoreName() { return EditIn(*window, "Image Store (IS)", "Image Name"); }
  QLineEdit* DeleteName() { return EditIn(*window, "Image Delete (ID)", "Image Name"); }
  QLineEdit* RecallName() { return EditIn(*window, "Image Recall (IR)", "Image Name"); }
  void Choose(const QString& name, const std::string& bytes) {
    Answer(MakeFile(name, bytes));
    Click(*window, "...");
  }

  std::shared_ptr<test::DeviceScript> script;
  // Declared last and so destroyed first, while the script and the base fixture's members still
  // exist.
  std::unique_ptr<PcxDownloaderWindow> window;
};

TEST_F(PcxDownloaderWindowTest, StartValues) {
  PcxDownloaderWindow& w = *window;
  EXPECT_EQ(w.windowTitle(), "PCX File Downloader");
  EXPECT_EQ(ValueOf(w, "File Name"), "None");
  EXPECT_EQ(ValueOf(w, "File Size"), "0 Byte");
  EXPECT_EQ(StoreName()->text(), "");
  EXPECT_EQ(DeleteName()->text(), "");
  EXPECT_EQ(RecallName()->text(), "");
  EXPECT_EQ(Find<QLineEdit>(w, "X Position")->text(), "0");
  EXPECT_EQ(Find<QLineEdit>(w, "Y Position")->text(), "0");
  EXPECT_EQ(w.Preview().StatusText(), "No image chosen");
}

TEST_F(PcxDownloaderWindowTest, ChoosingAnImageFillsTheNamesAndThePreview) {
  const std::string image = ReadFixture("mono_1bit.pcx");
  Choose("logo.pcx", image);
  ASSERT_EQ(services.files.requests.size(), 1u);
  EXPECT_EQ(services.files.requests[0].filter, "PCX files (*.pcx)|*.pcx||");
  EXPECT_EQ(ValueOf(*window, "File Name"), "logo.pcx");
  EXPECT_EQ(ValueOf(*window, "File Size"), QString::number(image.size()) + " Bytes");
  // The store, delete and recall names are filled together: "logo.pcx" without its last four
  // characters.
  for (QLineEdit* e : {StoreName(), DeleteName(), RecallName()}) EXPECT_EQ(e->text(), "logo");
  // Held by reference over the later choices: the window keeps this preview and updates it.
  const PcxPreview& preview = window->Preview();
  EXPECT_FALSE(preview.Image().isNull());
  EXPECT_EQ(preview.Image().size(), QSize(13, 7));
  EXPECT_EQ(preview.DotsText(), "13 x 7 dots");
  // 8 dots make a millimetre: 13 / 8 = 1.625 and 7 / 8 = 0.875.
  EXPECT_EQ(preview.MillimetresText(), "1.625 x 0.875 mm");
  EXPECT_EQ(preview.DepthText(), "1 bit per pixel");
  EXPECT_EQ(preview.StatusText(), "");

  Choose("photo.pcx", ReadFixture("truecolor_24bit.pcx"));
  EXPECT_EQ(preview.DotsText(), "21 x 7 dots");
  EXPECT_EQ(preview.DepthText(), "24 bits per pixel");

  // Four characters go, whatever they are.
  Choose("a.pc", image);
  // "a.pc" is just four characters long, so nothing is left for the names.
  for (QLineEdit* e : {StoreName(), DeleteName(), RecallName()}) EXPECT_EQ(e->text(), "");

  Cancel();
  Click(*window, "...");
  EXPECT_EQ(ValueOf(*window, "File Name"), "None");
  EXPECT_EQ(ValueOf(*window, "File Size"), "0 Byte");
  EXPECT_TRUE(preview.Image().isNull());
  EXPECT_TRUE(services.messages.messages.empty());
}

// The preview only informs: an image it can't decode doesn't stop the transfer, which handles the
// file as plain bytes.
TEST_F(PcxDownloaderWindowTest, AFileThatIsNoPcxImageSaysSoAndCanStillBeSent) {
  const std::string text = "this is not a picture\r\n";
  Choose("notes.pcx", text);
  EXPECT_EQ(window->Preview().StatusText(), "Not a PCX image");
  EXPECT_TRUE(window->Preview().Image().isNull());
  EXPECT_EQ(window->Preview().DotsText(), "");
  Click(*window, "DownLoad");
  EXPECT_EQ(services.messages.Last().text, "PCX file download is completed.");
  // 23 is the file's size in bytes, CR and LF included. The image follows the header with no
  // separator between them.
  EXPECT_EQ(script->Written(), "IS23,'notes'" + text + "\r\rIR100,100,'notes'\rP1\r");
}

TEST_F(PcxDownloaderWindowTest, DownLoadSendsHeaderImageInPiecesAndTheTestPrint) {
  // 10540 bytes: two whole pieces and 300 over, which with the header and the test print makes
  // five writes.
  const std::string image = PatternBytes(5120 * 2 + 300);
  Choose("logo.pcx", image);
  Click(*window, "DownLoad");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "PCX file download is completed.");
  EXPECT_EQ(services.messages.Last().title, "Information");
  const std::vector<std::string> writes = script->Writes();
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[0], "IS10540,'logo'");
  EXPECT_EQ(writes[1], image.substr(0, 5120));
  EXPECT_EQ(writes[2], image.substr(5120, 5120));
  EXPECT_EQ(writes[3], image.substr(10240));
  EXPECT_EQ(writes[4], "\r\rIR100,100,'logo'\rP1\r");
  // Only the image's whole pieces count for the range, not the header or the test print.
  EXPECT_EQ(Find<QProgressBar>(*window, "Progress")->maximum(), 2);
  EXPECT_EQ(Find<QProgressBar>(*window, "Progress")->value(), 0);
  EXPECT_FALSE(printer.port->KeepOpen());
  // The serial port is open again: the next command goes out.
  script->events.clear();
  Click(*window, "Image Information");
  EXPECT_EQ(script->Writes(), std::vector<std::string>{"II"});
}

TEST_F(PcxDownloaderWindowTest, CancelStopsAfterThePieceWithoutTheTestPrint) {
  window->show();
  const std::string image = PatternBytes(5120 * 3 + 300);
  Choose("logo.pcx", image);
  int writes = 0;
  OnWrite(script, [&] {
    if (++writes == 2) QTest::mouseClick(Find<QPushButton>(*window, "Cancel"), Qt::LeftButton);  // the first piece
  });
  Click(*window, "DownLoad");
  // The piece that was going out is sent whole, but nothing may follow it. The test print would
  // recall an image that was stored only in part.
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"IS15660,'logo'", image.substr(0, 5120)}));
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "PCX file download was cancelled: 5120 of 15660 bytes were sent.");
  EXPECT_TRUE(printer.port->HasHandle());
  EXPECT_FALSE(printer.port->KeepOpen());
}

TEST_F(PcxDownloaderWindowTest, AnImageSmallerThanAPieceLeavesTheBarEmpty) {
  Choose("logo.pcx", ReadFixture("mono_1bit.pcx"));
  auto* bar = Find<QProgressBar>(*window, "Progress");
  std::vector<std::pair<int, int>> rangeAtWrite;
  script->onWrite = [&] { rangeAtWrite.emplace_back(bar->minimum(), bar->maximum()); };
  Click(*window, "DownLoad");
  EXPECT_EQ(services.messages.Last().text, "PCX file download is completed.");
  // A bar of range 0 to 0 is drawn full and moving, as if still busy.
  ASSERT_EQ(rangeAtWrite.size(), 3u);
  // Starts at 1 to leave out the header's write; the other two are the image and the test print.
  for (size_t i = 1; i < rangeAtWrite.size(); ++i) EXPECT_LT(rangeAtWrite[i].first, rangeAtWrite[i].second) << i;
  EXPECT_LT(bar->minimum(), bar->maximum());
  EXPECT_EQ(bar->value(), bar->minimum());
}

TEST_F(PcxDownloaderWindowTest, EachControlIsInItsGroup) {
  const std::vector<std::pair<QString, QString>> buttons = {{"...", "Image Store (IS)"},
                                                            {"DownLoad", "Image Store (IS)"},
                                                            {"Delete Image", "Image Delete (ID)"},
                                                            {"Delete All Images", "Image Delete (ID)"},
                                                            {"Image Information", "Image Information (II)"},
                                                            {"Image Recall", "Image Recall (IR)"},
                                                            {"CLOSE", ""}};
  // Walks up from the parent to the nearest group box. A widget outside any box gives an empty
  // string, which is what CLOSE expects.
  auto groupOf = [](QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (auto* box = qobject_cast<QGroupBox*>(p)) return box->title();
    return QString();
  };
  for (const auto& [caption, group] : buttons) {
    QPushButton* found = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (b->text() == caption) found = b;
    ASSERT_NE(found, nullptr) << caption.toStdString();
    EXPECT_EQ(groupOf(found), group) << caption.toStdString();
  }
  EXPECT_EQ(groupOf(Find<QProgressBar>(*window, "Progress")), "Image Store (IS)");
  EXPECT_EQ(groupOf(Find<QLineEdit>(*window, "File path")), "");
}

// An empty store name isn't refused as the delete and recall names are; it is filled in again from
// the file's name.
TEST_F(PcxDownloaderWindowTest, AClearedStoreNameIsTakenFromTheFileAgain) {
  Choose("logo.pcx", PatternBytes(10));
  StoreName()->setText("");
  std::string shownAtHeader;
  script->onWrite = [&] {
    // Sampled from the first write on until the field has text: the name should be back in it by
    // the time the header goes out.
    if (shownAtHeader.empty()) shownAtHeader = StoreName()->text().toStdString();
  };
  Click(*window, "DownLoad");
  EXPECT_EQ(shownAtHeader, "logo");
  EXPECT_EQ(StoreName()->text(), "logo");
  EXPECT_EQ(script->Writes()[0], "IS10,'logo'");

  // A typed name goes as typed.
  script->events.clear();
  StoreName()->setText("my logo");
  Click(*window, "DownLoad");
  // The space is kept, and the test print below uses the same typed name as the header.
  EXPECT_EQ(script->Writes()[0], "IS10,'my logo'");
  EXPECT_EQ(script->Writes().back(), "\r\rIR100,100,'my logo'\rP1\r");
}

TEST_F(PcxDownloaderWindowTest, TheHeaderCarriesTheSizeAtDownLoad) {
  const QString path = MakeFile("logo.pcx", PatternBytes(100));
  Answer(path);
  Click(*window, "...");
  // The file grows after it was chosen. A header still saying 100 would contradict the 6000 bytes
  // that follow it, so the size has to be taken again at DownLoad.
  MakeFile("logo.pcx", PatternBytes(6000, 3));
  Click(*window, "DownLoad");
  EXPECT_EQ(ValueOf(*window, "File Size"), "6000 Bytes");
  EXPECT_EQ(script->Writes()[0], "IS6000,'logo'");
  // 22 is the length of the test print for 'logo'; with the header's 13 that gives 6035 bytes in
  // all.
  EXPECT_EQ(script->Written().size(), std::string("IS6000,'logo'").size() + 6000 + 22);
}

TEST_F(PcxDownloaderWindowTest, AnImageCutShortFailsAndTheTestPrintIsNotSent) {
  const QString path = MakeFile("logo.pcx", PatternBytes(5120 * 2 + 5));
  Answer(path);
  Click(*window, "...");
  script->onWrite = [&] {
    // Two recorded writes are the header and the first piece. The file then has 5125 bytes, so
    // only 5 are left for the second piece, and they are not sent.
    if (script->Writes().size() == 2) QFile::resize(path, 5120 + 5);
  };
  Click(*window, "DownLoad");
  EXPECT_EQ(services.messages.Last().text, "PCX file download failed: 5120 of 10245 bytes were sent.");
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(script->Writes().size(), 2u);  // the header and one piece
  EXPECT_TRUE(printer.port->HasHandle());
}

struct PcxFailureCase {
  const char* name;
  PortKind kind;
  int failingWrite;  // 0 the header, 1.. the pieces, 4 the test print
  // Image bytes in the pieces accepted before the failure. The header doesn't count, so failing at
  // it and failing at the first piece both give 0.
  int64_t sent;
};

class PcxFailure : public test::DownloadFixture, public ::testing::WithParamInterface<PcxFailureCase> {};

TEST_P(PcxFailure, StopsAtTheFirstFailedWriteAndSaysHowFarItGot) {
  const PcxFailureCase& c = GetParam();
  auto s = Connect(c.kind);
  PcxDownloaderWindow w(*printer.port);
  const std::string image = PatternBytes(5120 * 2 + 77);
  Answer(MakeFile("logo.pcx", image));
  Click(w, "...");
  if (s) {
    // From the failing write on, the first try and every retry are refused.
    // The script's own callback holds it by a plain pointer: a shared one
    // would keep the script alive for good.
    test::DeviceScript* script = s.get();
    auto refuse = [script] {
      for (int i = 0; i < 4; ++i) script->writeResults.push_back(-1);
    };
    // The hook first runs with one write already recorded, so the refusals of the header have to
    // be queued before the click.
    if (c.failingWrite == 0) refuse();
    // The current write has already taken its result here, so what is queued meets the next one:
    // with failingWrite 2, the header and one piece have gone and the second piece is refused. The
    // count only grows, so it equals failingWrite once and the refusals are queued once.
    s->onWrite = [script, refuse, c] {
      if (script->CountOf(test::DeviceEvent::Write) == c.failingWrite) refuse();
    };
  } else {
    // The header and the last pieces are one send each on their
    // connection; a 5120-byte piece is two.
    const int sendsBefore[] = {0, 1, 3, 5, 6};
    const int before = sendsBefore[c.failingWrite];
    if (before == 0) printer.tcp.script.sendResults.push_back(0);
    // The counter lives in the lambda, which must be mutable to keep it from call to call. The 0
    // queued during the last good send is met by the next one.
    printer.tcp.script.onSend = [this, before, sends = 0]() mutable {
      if (++sends == before) printer.tcp.script.sendResults.push_back(0);
    };
  }
  Click(w, "DownLoad");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text,
            QString("PCX file download failed: %1 of %2 bytes were sent.").arg(c.sent).arg(image.size()));
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Exclamation);
  const std::string all = AllWritten(s);
  if (s) {
    EXPECT_EQ(s->CountOf(test::DeviceEvent::Write), c.failingWrite + 4);
  } else {
    // Counted in writes, not in sends: in EthernetSecondPiece four sends make three writes, as the
    // two sends of the first piece count as one.
    EXPECT_EQ(static_cast<int>(Writes(nullptr).size()), c.failingWrite + 1);
  }
  // The test print must not go out after a failure, whichever write it hit.
  EXPECT_EQ(all.find("IR100,100"), std::string::npos);
  EXPECT_FALSE(printer.port->KeepOpen());
  EXPECT_EQ(printer.port->HasHandle(), c.kind == PortKind::Serial || c.kind == PortKind::Parallel);
}

// The last number follows from the position: when the header and two pieces have gone, 10240 of
// the 10317 image bytes are out.
INSTANTIATE_TEST_SUITE_P(Writes, PcxFailure,
                         ::testing::Values(PcxFailureCase{"SerialHeader", PortKind::Serial, 0, 0},
                                           PcxFailureCase{"SerialSecondPiece", PortKind::Serial, 2, 5120},
                                           PcxFailureCase{"ParallelLastPiece", PortKind::Parallel, 3, 10240},
                                           PcxFailureCase{"UsbHeader", PortKind::Usb, 0, 0},
                                           PcxFailureCase{"UsbFirstPiece", PortKind::Usb, 1, 0},
                                           PcxFailureCase{"EthernetHeader", PortKind::Ethernet, 0, 0},
                                           PcxFailureCase{"EthernetSecondPiece", PortKind::Ethernet, 2, 5120}),
                         [](const ::testing::TestParamInfo<PcxFailureCase>& info) {
                           return std::string(info.param.name);
                         });

// Without a file there is no size for the header, so not even that is sent.
TEST_F(PcxDownloaderWindowTest, DownLoadWithoutAFileAsksForOne) {
  Click(*window, "DownLoad");
  EXPECT_EQ(services.messages.Last().text, "Please,\n\nSelect PCX files!");
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_TRUE(script->Writes().empty());
}

TEST_F(PcxDownloaderWindowTest, DeleteRecallAndInformationCommands) {
  Click(*window, "Delete Image");
  Click(*window, "Image Recall");
  ASSERT_EQ(services.messages.messages.size(), 2u);
  for (const auto& m : services.messages.messages) {
    EXPECT_EQ(m.text, "Please,\n\ntype image name!");
    EXPECT_EQ(m.title, "Warning");
  }
  EXPECT_TRUE(script->Writes().empty());

  DeleteName()->setText("logo");
  RecallName()->setText("logo");
  Find<QLineEdit>(*window, "X Position")->setText("20");
  Find<QLineEdit>(*window, "Y Position")->setText("30");
  Click(*window, "Delete Image");
  Click(*window, "Delete All Images");
  Click(*window, "Image Information");
  Click(*window, "Image Recall");
  // Each click makes one write. Both deletes carry the information request II in the same write,
  // and the recall takes its position from the two fields, where the test print after a store uses
  // 100,100.
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"ID'logo'II", "ID*II", "II", "IR20,30,'logo'\rP1\r"}));
  // Still the two warnings from the empty names: a command that was sent shows no message.
  EXPECT_EQ(services.messages.messages.size(), 2u);
}

}  // namespace
}  // namespace tagwright
