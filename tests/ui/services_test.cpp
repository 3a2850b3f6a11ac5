#include "ui/services.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "doubles/recording_services.h"

namespace tagwright::ui {
namespace {

// The messages are recorded in call order, so index n belongs to the call n + 1. ReportOutcome
// picks its first text on true and its second on false.
TEST(Messages, ConventionsOfTitlesAndIcons) {
  RecordingServices services;
  ShowInformation(nullptr, "i");
  ShowExchangeFailure(nullptr, "w");
  ShowWarning(nullptr, "v");
  ShowError(nullptr, "e");
  ShowPlain(nullptr, "p");
  ReportOutcome(nullptr, true, "ok", "bad");
  ReportOutcome(nullptr, false, "ok", "bad");
  const auto& m = services.messages.messages;
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[0].title, "Information");
  EXPECT_EQ(m[0].icon, MessageIcon::Information);
  EXPECT_EQ(m[1].title, "Warnning");
  EXPECT_EQ(m[1].icon, MessageIcon::Exclamation);
  EXPECT_EQ(m[2].title, "Warning");
  EXPECT_EQ(m[3].title, "Error");
  EXPECT_EQ(m[3].icon, MessageIcon::Error);
  EXPECT_EQ(m[4].title, "Tagwright");
  EXPECT_EQ(m[4].icon, MessageIcon::None);
  EXPECT_EQ(m[5].text, "ok");
  EXPECT_EQ(m[6].text, "bad");
  EXPECT_EQ(m[6].title, "Warnning");
}

TEST(Filters, ListFormBecomesQtFilters) {
  // Each pattern shows once; "*.*" is every file, dotted or not.
  struct Case {
    const char* list;
    const char* qt;
  } cases[] = {
      {"All files(*.*)|*.*|Text files(*.txt)|*.txt||", "All files (*);;Text files (*.txt)"},
      {"PCX files(*.pcx)|*.pcx;*.PCX||", "PCX files (*.pcx *.PCX)"},
      {"PCX files (*.pcx)|*.pcx||", "PCX files (*.pcx)"},
      {"Command files|*.txt||", "Command files (*.txt)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QtFilterFromList(c.list), c.qt) << c.list;
}

// Each byte must map to one character and back, including those above 7F that are not valid UTF-8
// alone. Zero gets a check of its own, with the length given, since a plain literal would end at
// the a.
TEST(Bytes, EightBitTextSurvivesTheRoundTrip) {
  std::string all;
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(ToBytes(FromBytes(all)), all);
  EXPECT_EQ(FromBytes(std::string("a\0b", 3)).size(), 3);
}

// The first run uses up the only step; the second finds none and is rejected. Both titles are
// recorded, with or without a step.
TEST(ScriptedModalRunner, RunsStepsThenRejects) {
  RecordingServices services;
  QDialog dialog;
  dialog.setWindowTitle("Builder");
  auto* layout = new QVBoxLayout(&dialog);
  auto* insert = new QPushButton("Insert to label", &dialog);
  layout->addWidget(insert);
  int clicks = 0;
  QObject::connect(insert, &QPushButton::clicked, &dialog, [&] {
    ++clicks;
    dialog.accept();
  });
  // What the step returns becomes the result of Run. The click accepts the dialog before result()
  // is read, hence Accepted.
  services.modal.steps.push_back([](QDialog& d) {
    EXPECT_TRUE(ClickButton(d, "Insert to label"));
    return d.result();
  });
  EXPECT_EQ(Modal().Run(dialog), QDialog::Accepted);
  EXPECT_EQ(Modal().Run(dialog), QDialog::Rejected);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"Builder", "Builder"}));
  EXPECT_EQ(FindControl(dialog, "Insert to label"), insert);
  EXPECT_FALSE(ClickButton(dialog, "Missing"));
}

// The second request gets the scripted cancel, the third finds no answer left and is cancelled
// too. All three are recorded.
TEST(FileDialogs, RecordedRequestsAndCancel) {
  RecordingServices services;
  services.files.answers = {QString("/tmp/a.txt"), std::nullopt};
  EXPECT_EQ(Files().GetSaveFileName(nullptr, "KAVL.txt", "All files(*.*)|*.*||"), QString("/tmp/a.txt"));
  EXPECT_EQ(Files().GetOpenFileName(nullptr, "", "x"), std::nullopt);
  EXPECT_EQ(Files().GetOpenFileName(nullptr, "", "x"), std::nullopt);
  ASSERT_EQ(services.files.requests.size(), 3u);
  EXPECT_TRUE(services.files.requests[0].save);
  EXPECT_EQ(services.files.requests[0].initialName, "KAVL.txt");
}

}  // namespace
}  // namespace tagwright::ui

#include <QLineEdit>
#include <QValidator>

#include "ui/ip_address_edit.h"

namespace tagwright::ui {
namespace {

// The first list asks only for not Invalid, because an empty part has to be allowed while the user
// is typing.
TEST(IpAddressEdit, PartsTakeOnlyNumbersUpTo255) {
  IpAddressEdit ip;
  const QValidator* validator = ip.Part(0)->validator();
  ASSERT_NE(validator, nullptr);
  for (const char* ok : {"", "0", "9", "10", "199", "200", "249", "255"}) {
    QString text = ok;
    int pos = 0;
    EXPECT_NE(validator->validate(text, pos), QValidator::Invalid) << ok;
  }
  for (const char* bad : {"256", "300", "999", "01x", "-1", "1234"}) {
    QString text = bad;
    int pos = 0;
    EXPECT_EQ(validator->validate(text, pos), QValidator::Invalid) << bad;
  }
  // An address is taken whole or not at all: after three parts, or a part of 256, the old text is
  // still there.
  EXPECT_TRUE(ip.SetText("127.0.0.1"));
  EXPECT_EQ(ip.Text(), "127.0.0.1");
  EXPECT_FALSE(ip.SetText("1.2.3"));
  EXPECT_FALSE(ip.SetText("1.2.3.256"));
  EXPECT_EQ(ip.Text(), "127.0.0.1");
}

}  // namespace
}  // namespace tagwright::ui

#include <QDir>
#include <QFrame>
#include <QTemporaryDir>
#include <QWidget>

#include "ui/stored_settings.h"

namespace tagwright::ui {
namespace {

// Each window's chooser starts where its last file was chosen, in this run
// and the next (the folder is stored), and no other window's.
TEST(FileDialogs, EachWindowStartsInTheFolderOfItsLastFile) {
  QTemporaryDir a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  QDialog plain;
  QFrame own;                       // another kind of window
  auto* field = new QWidget(&own);  // a control asks on its window's behalf
  EXPECT_EQ(FileDialogStart(field, "KAVL.txt"), "KAVL.txt");

  RememberFileDialogFolder(field, a.filePath("labels.txt"));
  RememberFileDialogFolder(&plain, b.filePath("image.pcx"));
  EXPECT_EQ(FileDialogStart(&own, "KAVL.txt"), QDir(a.path()).filePath("KAVL.txt"));
  EXPECT_EQ(FileDialogStart(&own, QString()), a.path());
  EXPECT_EQ(FileDialogStart(&plain, QString()), b.path());
  EXPECT_EQ(FileDialogStart(&own, "/tmp/x.txt"), "/tmp/x.txt");
  SetStoredValuesIgnored(true);
  EXPECT_EQ(FileDialogStart(&own, "KAVL.txt"), "KAVL.txt");
  SetStoredValuesIgnored(false);
  // A folder that is gone is passed over.
  a.remove();
  EXPECT_EQ(FileDialogStart(&own, "KAVL.txt"), "KAVL.txt");
}

}  // namespace
}  // namespace tagwright::ui

#include <QGuiApplication>
#include <QScreen>

#include "ui/widgets.h"

namespace tagwright::ui {
namespace {

// A second window opens beside the first, never over it, and no larger
// than the screen's free area.
TEST(PlaceBeside, BesideTheAnchorWithinTheScreen) {
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    QRect anchor;
    QSize window;
    bool right;  // expected to the anchor's right, else to its left
  } cases[] = {
      {"room on the right", QRect(free.left(), free.top(), 200, 200), QSize(150, 150), true},
      {"room on the left only", QRect(free.right() - 200, free.top(), 200, 200), QSize(150, 150), false},
      {"taller than the screen", QRect(free.left(), free.top(), 200, 200), QSize(150, free.height() * 2), true},
  };
  for (const Case& c : cases) {
    QWidget anchor;
    anchor.setGeometry(c.anchor);
    QWidget window;
    window.resize(c.window);
    PlaceBeside(&window, &anchor);
    EXPECT_FALSE(window.geometry().intersects(anchor.geometry())) << c.what;
    EXPECT_TRUE(free.contains(window.geometry())) << c.what;
    EXPECT_EQ(window.x() >= anchor.geometry().right(), c.right) << c.what;
  }
}

}  // namespace
}  // namespace tagwright::ui
