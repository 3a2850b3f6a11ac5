// The Label Preview window: it follows the text it is given (drawn again
// after a pause, or at once on request), shows each label at the chosen
// zoom with its copy count, lists what was not drawn, and is opened by the
// tester's Preview button through its opener, one at a time.
#include "preview/label_preview_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "doubles/fake_platform.h"
#include "doubles/fixed_command_text.h"
#include "doubles/recording_services.h"
#include "support/window_driver.h"
#include "tester/tester_window.h"
#include "ui/stored_settings.h"

namespace tagwright::test {
namespace {

// The first label ends at P1 and the second at P3,1, which is why the captions expect "1 copy" and
// then "3 copies". The second label sets no width or length of its own.
const std::string TWO_LABELS =
    "SW400\r\nSL240,24,G\r\nBD10,10,100,100,O\r\nP1\r\nT20,20,3,1,1,0,0,N,N,'second'\r\nP3,1\r\n";

// The static helpers below read a window through its accessible names and visible texts instead of
// its members, so a change to those strings breaks the tests just as it would break software that
// reads the window.
class PreviewWindowTest : public ::testing::Test, public WindowDriver {
 protected:
  static QStringList NotDrawn(QWidget& w) {
    QStringList items;
    // With no such list the result is empty instead of a crash. An isEmpty check alone therefore
    // does not prove that the list exists; the checks that expect entries do.
    auto* list = Find<QListWidget>(w, "Not drawn");
    if (list)
      for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }
  // The label pictures, in order, by their accessible names.
  static std::vector<QWidget*> Sheets(QWidget& w) {
    std::vector<QWidget*> sheets;
    // The loop has no upper bound and ends at the first number that no widget bears. It relies on
    // labels being numbered from 1 without gaps: with "Label 1", "Label 2" and "Label 4" it would
    // return two sheets.
    for (int i = 1;; ++i) {
      QWidget* found = nullptr;
      // The whole name is compared, so "Label 1" does not also match "Label 10". If two widgets
      // had the same name, the last one found would be taken.
      for (QWidget* c : w.findChildren<QWidget*>())
        if (c->accessibleName() == QStringLiteral("Label %1").arg(i)) found = c;
      if (!found) return sheets;
      sheets.push_back(found);
    }
  }
  static QStringList Captions(QWidget& w) {
    QStringList captions;
    // The order is that in which findChildren walks the child widgets, so the expected lists hold
    // as long as the captions are created in label order.
    for (QLabel* l : w.findChildren<QLabel*>())
      if (l->text().startsWith("Label ")) captions << l->text();
    return captions;
  }
  // As a fixture member this outlives every window made in a test body. The tester test reads its
  // list of modal titles to see that the preview was not run as a modal dialog.
  ui::RecordingServices services;
};

TEST_F(PreviewWindowTest, FollowsTheTextAfterThePauseAndListsWhatIsNotDrawn) {
  FixedCommandText source(TWO_LABELS);
  LabelPreviewWindow w(source);
  EXPECT_EQ(w.windowTitle(), "Label Preview");
  EXPECT_EQ(w.UpdateDelay(), LabelPreviewWindow::DEFAULT_UPDATE_DELAY_MS);
  // Nothing has been shown and no events have run yet, so this count proves that the constructor
  // itself reads and draws the text.
  EXPECT_EQ(w.LabelCount(), 2);
  EXPECT_EQ(Captions(w), (QStringList{"Label 1 of 2, 1 copy", "Label 2 of 2, 3 copies"}));
  EXPECT_TRUE(NotDrawn(w).isEmpty());

  // A change waits for the pause; several changes in it are drawn once.
  const int asked = source.asked;
  // No events are processed between these two changes and UpdateNow, so the pause cannot run out
  // in between. The old two labels stay and the source is not asked again.
  source.SetText("SW400\r\nBD0,0,9,9,Z\r\nT1,1,3,1,1,0,0,N,N,'no print'\r\n");
  source.SetText("SW400\r\nBD0,0,9,9,Z\r\nT1,1,3,1,1,0,0,N,N,'no print yet'\r\nXY\r\n");
  EXPECT_EQ(w.LabelCount(), 2);
  EXPECT_EQ(source.asked, asked);
  w.UpdateNow();
  // Two changes cost one read. The list below names "XY", which stands in the second text alone,
  // so it was the latest text that was read.
  EXPECT_EQ(source.asked, asked + 1);
  EXPECT_EQ(w.LabelCount(), 1);
  EXPECT_EQ(Captions(w), (QStringList{"Label 1 of 1, not printed yet: no P command"}));
  EXPECT_EQ(NotDrawn(w),
            (QStringList{"Line 2: the type field \"Z\" is not one of OEDSB", "Line 4: \"XY\" is no label command"}));

  // With no pause, the next pass of the event loop draws it.
  w.SetUpdateDelay(0);
  // An empty text must clear the two listed problems as well as the label; otherwise the list
  // would go on describing a text that is gone.
  source.SetText("");
  QApplication::processEvents();
  EXPECT_EQ(w.LabelCount(), 0);
  EXPECT_TRUE(Sheets(w).empty());
  EXPECT_TRUE(NotDrawn(w).isEmpty());
}

TEST_F(PreviewWindowTest, AClosedWindowReadsTheTextOnlyWhenShownAgain) {
  FixedCommandText source(TWO_LABELS);
  LabelPreviewWindow w(source);
  w.SetUpdateDelay(0);
  w.show();
  QApplication::processEvents();
  w.close();
  // The counter is taken after the close, so the reads made by the constructor and the first show
  // do not count towards the checks below.
  const int asked = source.asked;
  source.SetText("SW400\r\nP1\r\n");
  source.SetText("SW400\r\nBD0,0,9,9,O\r\nP1\r\n");
  // With a delay of 0 a visible window would have redrawn in this pass, as the test above shows.
  // The closed one keeps its two old labels and asks for nothing.
  QApplication::processEvents();
  EXPECT_EQ(source.asked, asked);
  EXPECT_EQ(w.LabelCount(), 2);

  w.show();
  // There is no event pass between show and this check, so the read has to happen inside show
  // itself. The two changes made while the window was closed cost a single read.
  EXPECT_EQ(source.asked, asked + 1);
  EXPECT_EQ(w.LabelCount(), 1);
  EXPECT_EQ(Captions(w), (QStringList{"Label 1 of 1, 1 copy"}));

  // Shown again with nothing changed, it reads nothing.
  w.close();
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(source.asked, asked + 1);
}

TEST_F(PreviewWindowTest, ZoomSetsTheShownSizeAndFitShowsTheWholeLabel) {
  FixedCommandText source("SW400\r\nSL240,24,G\r\nBD0,0,10,10,O\r\nP1\r\n");
  LabelPreviewWindow w(source);
  // A 400 by 240 dot label fits in this window with room to spare, which is what lets the Fit
  // check below expect a scale above 1.
  w.resize(600, 800);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(Items(w, "Zoom"), LabelPreviewWindow::ZOOM_ITEMS);
  EXPECT_EQ(TextOf(w, "Zoom"), "Fit");
  const std::vector<QWidget*> sheets = Sheets(w);
  ASSERT_EQ(sheets.size(), 1u);
  const QSize fitted = sheets[0]->sizeHint();
  QWidget* viewport = Find<QScrollArea>(w, "Labels")->viewport();
  EXPECT_LE(fitted.width(), viewport->width());
  EXPECT_LE(fitted.height(), viewport->height());
  EXPECT_GT(w.Scale(), 1.0);  // a small label is shown larger

  // The pointer in sheets[0] is used again after each change of zoom, so the test needs the window
  // to resize its sheets, not to replace them.
  Choose(w, "Zoom", "50 %");
  EXPECT_EQ(w.Scale(), 0.5);
  const QSize half = sheets[0]->sizeHint();
  Choose(w, "Zoom", "200 %");
  // Comparing differences of size hints cancels the breadth of the rulers. The label itself goes
  // from 200 by 120 at 50 % to 800 by 480 at 200 %.
  const QSize twice = sheets[0]->sizeHint();
  // The rulers keep their breadth; the label grows fourfold.
  EXPECT_EQ(twice.width() - half.width(), 800 - 200);
  EXPECT_EQ(twice.height() - half.height(), 480 - 120);
  Choose(w, "Zoom", "100 %");
  EXPECT_EQ(sheets[0]->sizeHint() - half, QSize(200, 120));
}

TEST_F(PreviewWindowTest, LabelsAndTheListAreReadableBySoftware) {
  FixedCommandText source("SW812\r\nSL1218,24,G\r\nBD0,0,10,10,O\r\nP2,1\r\nQQ\r\n");
  LabelPreviewWindow w(source);
  w.show();
  const std::vector<QWidget*> sheets = Sheets(w);
  ASSERT_EQ(sheets.size(), 1u);
  // The millimetres follow from 8 dots to the millimetre: 812 / 8 = 101.5 and 1218 / 8 = 152.25.
  // P2,1 gives the 2 copies.
  EXPECT_EQ(sheets[0]->accessibleDescription().toStdString(),
            "Label 1 of 1, 2 copies; 101.5 by 152.25 mm (812 by 1218 dots)");
  // The bit is masked out because stronger focus policies contain it too: a sheet that also takes
  // focus by click passes, while one that Tab cannot reach fails.
  EXPECT_NE(sheets[0]->focusPolicy() & Qt::TabFocus, 0);
  EXPECT_EQ(Find<QComboBox>(w, "Zoom")->accessibleName(), "Zoom");
  // QQ comes after the print command, yet it adds just an entry to the list. The sheet count of 1
  // above shows that it starts no second label.
  EXPECT_EQ(NotDrawn(w), QStringList{"Line 5: \"QQ\" is no label command"});
}

// Each parameter pairs the text of a zoom item with the factor it should give. The class joins
// both bases because TEST_P needs the parameter interface while the helpers come from the fixture.
class SheetZoom : public PreviewWindowTest, public ::testing::WithParamInterface<std::pair<const char*, double>> {};

TEST_P(SheetZoom, ShowsTheRenderedLabelAtItsScale) {
  // On this label of 80 by 40 dots the filled block ends at dot 39, so the sample at x 20 falls
  // inside it and the one at x 60 falls on blank paper.
  FixedCommandText source("SW80\r\nSL40,24,G\r\nBD0,0,39,39,O\r\nP1\r\n");
  LabelPreviewWindow w(source);
  Choose(w, "Zoom", GetParam().first);
  w.show();
  const std::vector<QWidget*> sheets = Sheets(w);
  ASSERT_EQ(sheets.size(), 1u);
  const double scale = GetParam().second;
  const QImage shot = sheets[0]->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  // Behind the rulers: the left half black, the right half white.
  const QPoint origin(sheets[0]->sizeHint().width() - static_cast<int>(80 * scale),
                      sheets[0]->sizeHint().height() - static_cast<int>(40 * scale));
  // Turns label dots into pixels of the grabbed picture. The origin is the size hint less the
  // scaled label, which is the space the rulers take at the left and top; at 200 % dot (60, 20) is
  // read at origin + (120, 40).
  const auto at = [&](int x, int y) { return qGray(shot.pixel(origin + QPoint(x, y) * scale)); };
  // The limits leave room for greys, since scaling may blend neighbouring dots. Exact 0 and 255
  // would tie the test to one way of scaling.
  EXPECT_LT(at(20, 20), 64);
  EXPECT_GT(at(60, 20), 192);
}

INSTANTIATE_TEST_SUITE_P(Zooms, SheetZoom,
                         ::testing::Values(std::pair<const char*, double>{"50 %", 0.5},
                                           std::pair<const char*, double>{"100 %", 1.0},
                                           std::pair<const char*, double>{"200 %", 2.0}));

class TesterPreviewTest : public PreviewWindowTest {
 protected:
  // SetUp runs before each test body, so the printer is connected before any tester window is
  // built on its port.
  void SetUp() override { printer.ConnectSerial(); }
  // Openers whose preview follows the text at once and tells its source.
  static TesterOpeners PreviewGiving(ui::CommandTextSource*& given) {
    TesterOpeners openers;
    // The caller's pointer is captured by reference, so it has to live as long as the openers are
    // used. It stays null until Preview is pressed, which is why the tests assert it before
    // reading through it.
    openers.preview = [&given](QWidget* parent, ui::CommandTextSource& source) -> QWidget* {
      given = &source;
      auto* preview = new LabelPreviewWindow(source, parent);
      preview->SetUpdateDelay(0);
      return preview;
    };
    return openers;
  }
  // Being a fixture member, the printer is destroyed after the tester windows in the test bodies,
  // which are built on its port.
  FakePrinter printer;
};

TEST_F(TesterPreviewTest, ThePreviewButtonOpensOneModelessWindowThatFollowsTheBox) {
  int opened = 0;
  ui::CommandTextSource* given = nullptr;
  TesterOpeners openers;
  openers.preview = [&](QWidget* parent, ui::CommandTextSource& source) -> QWidget* {
    ++opened;
    given = &source;
    auto* preview = new LabelPreviewWindow(source, parent);
    preview->SetUpdateDelay(0);
    // The opener sets this, so closing the preview destroys it. The end of the test needs that to
    // see whether the tester opens a new window instead of holding on to the old one.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    return preview;
  };
  TesterWindow tester(*printer.port, nullptr, openers);
  tester.show();
  tester.ShowCommandText("SW400\r\n");
  Press(tester, "Preview");
  // The second press must find the window that is already open: the opener has run once after both
  // presses.
  Press(tester, "Preview");
  EXPECT_EQ(opened, 1);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->CommandBytes(), "SW400\r\n");
  auto* preview = qobject_cast<LabelPreviewWindow*>(tester.findChild<LabelPreviewWindow*>());
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_FALSE(preview->isModal());
  // A window of its own, but the tester's: a modal tester does not block it.
  EXPECT_TRUE(preview->isWindow());
  // A widget has a window handle only once its native window exists, so this is asserted before
  // the transient parent is read through it.
  ASSERT_NE(preview->windowHandle(), nullptr);
  EXPECT_EQ(preview->windowHandle()->transientParent(), tester.windowHandle());
  EXPECT_TRUE(services.modal.titles.empty());  // not run through the modal runner
  EXPECT_EQ(preview->LabelCount(), 0);         // nothing on the label yet

  // Typing in the box reaches the preview.
  auto* box = Find<QPlainTextEdit>(tester, "KAVO Command");
  box->moveCursor(QTextCursor::End);
  // The inserted text has bare line feeds, but CommandBytes returns CR LF between the lines and
  // adds none after the final P1.
  box->insertPlainText("BD0,0,10,10,O\nP1");
  QApplication::processEvents();
  EXPECT_EQ(preview->LabelCount(), 1);
  EXPECT_EQ(given->CommandBytes(), "SW400\r\nBD0,0,10,10,O\r\nP1");

  // Closed, it is made anew by the next press.
  QPointer<QWidget> first = preview;
  preview->close();
  // processEvents does not deliver deferred deletes, so they are sent by name here. Without this
  // the closed window would still exist and the QPointer would not be null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  Press(tester, "Preview");
  EXPECT_EQ(opened, 2);
}

TEST_F(TesterPreviewTest, ThePreviewDrawsTheBoxsCharactersInTheTestersCodePage) {
  // The chosen code page lives in the stored settings. The key is removed before the window is
  // built, so an earlier choice cannot decide the start, and again at the end, so that PC866 does
  // not reach later tests.
  ui::OpenStoredSettings()->remove(TesterWindow::CODE_PAGE_KEY);
  ui::CommandTextSource* given = nullptr;
  TesterWindow tester(*printer.port, nullptr, PreviewGiving(given));
  Choose(tester, "Code Page", "PC437 - USA");
  Find<QPlainTextEdit>(tester, "KAVO Command")->insertPlainText(QString::fromUtf8("T20,20,3,1,1,0,0,N,N,'Müller'\nP1"));
  Press(tester, "Preview");
  auto* preview = tester.findChild<LabelPreviewWindow*>();
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(given, nullptr);
  preview->UpdateNow();
  ASSERT_EQ(preview->LabelCount(), 1);
  EXPECT_EQ(given->CommandBytes(), "T20,20,3,1,1,0,0,N,N,'M\x81ller'\r\nP1");
  // This copy keeps the PC437 drawing after the preview has drawn again. The later comparisons are
  // of the dots, not of the image's identity.
  const QImage dos = preview->Rendering().labels[0].image;

  // Only the code page changes here, not the text in the box. The ü goes from byte 81 to byte FC,
  // and the preview has to notice that and still draw the same picture.
  Choose(tester, "Code Page", "WPC1252 - Latin I");
  QApplication::processEvents();
  EXPECT_EQ(given->CommandBytes(), "T20,20,3,1,1,0,0,N,N,'M\xFCller'\r\nP1");
  ASSERT_EQ(preview->LabelCount(), 1);
  EXPECT_EQ(preview->Rendering().labels[0].image, dos);  // the same glyphs from other bytes
  EXPECT_TRUE(preview->Rendering().problems.empty());

  // A character the code page lacks is marked in the drawing and listed.
  Choose(tester, "Code Page", "PC866 - Cyrillic");
  QApplication::processEvents();
  ASSERT_EQ(preview->Rendering().problems.size(), 1u);
  EXPECT_EQ(preview->Rendering().problems[0].line, 1);
  EXPECT_NE(preview->Rendering().labels[0].image, dos);
  ui::OpenStoredSettings()->remove(TesterWindow::CODE_PAGE_KEY);
}

// The preview compares only what the box's bytes say has changed since it
// last read them: whatever is typed, pasted or undone, it draws what a fresh
// reading of the bytes draws.
TEST_F(TesterPreviewTest, ThePreviewOfAnEditedBoxIsThatOfItsBytesReadAfresh) {
  ui::CommandTextSource* given = nullptr;
  TesterWindow tester(*printer.port, nullptr, PreviewGiving(given));
  std::string text;
  // Every fifth line is P1, so the 150 lines make 30 labels of four blocks each. That leaves many
  // untouched labels around each edit.
  for (int i = 0; i < 150; ++i) text += i % 5 == 4 ? "P1\r\n" : "BD" + std::to_string(i) + ",0,20,20,O\r\n";
  tester.ShowCommandText(text);
  Press(tester, "Preview");
  auto* preview = tester.findChild<LabelPreviewWindow*>();
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(given, nullptr);
  QTextDocument* document = Find<QPlainTextEdit>(tester, "KAVO Command")->document();
  const struct {
    int at;  // in thousandths of the text
    int remove;
    const char* insert;
  } edits[] = {{500, 0, "7"}, {500, 1, ""},         {0, 0, "P1\n"},      {999, 0, "BD0,0,5,5,O"},
               {250, 40, ""}, {750, 3, "\nP2,1\n"}, {100, 0, "SW200\n"}, {1000, 0, "\nP1"}};
  for (const auto& e : edits) {
    // Each edit is made, undone and made again, so the next one starts from the changed text. The
    // eight edits give 24 comparisons.
    for (const bool undo : {false, true, false}) {
      if (undo) {
        document->undo();
      } else {
        QTextCursor cursor(document);
        // characterCount includes the closing paragraph mark, so one less is the last valid cursor
        // position. With a count of 1001, 500 gives position 500 and 1000 gives the very end.
        cursor.setPosition(e.at * (document->characterCount() - 1) / 1000);
        // Moving on with the anchor kept selects the characters that insertText then replaces. The
        // minimum keeps the selection inside the text when an edit lies near the end.
        cursor.setPosition(std::min(cursor.position() + e.remove, document->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        cursor.insertText(QString::fromLatin1(e.insert));
      }
      QApplication::processEvents();
      // A new renderer has nothing kept from earlier texts, so it shows what the bytes alone give.
      // The preview's result must equal it however much it reused.
      const LabelRendering fresh = LabelRenderer().Render(given->CommandBytes());
      const LabelRendering& shown = preview->Rendering();
      ASSERT_EQ(shown.labels.size(), fresh.labels.size()) << e.insert << undo;
      for (size_t i = 0; i < fresh.labels.size(); ++i) {
        EXPECT_EQ(shown.labels[i].image, fresh.labels[i].image) << e.insert << undo << i;
        EXPECT_EQ(shown.labels[i].copies, fresh.labels[i].copies) << e.insert << undo << i;
      }
      ASSERT_EQ(shown.problems.size(), fresh.problems.size()) << e.insert << undo;
    }
  }
}

// Clicks go through the window system, which drops input to the windows a
// modal window blocks.
bool ClickSelectsFirstItem(QListWidget* list) {
  // With no row current beforehand, row 0 can become current only through the click. The list must
  // hold at least one item, since item(0) is used next.
  list->setCurrentRow(-1);
  QWindow* window = list->window()->windowHandle();
  // The click is sent to the native window, so the item's centre is mapped from the list's
  // viewport to window coordinates.
  const QPoint at = list->viewport()->mapTo(list->window(), list->visualItemRect(list->item(0)).center());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  return list->currentRow() == 0;
}

TEST_F(TesterPreviewTest, AModalTesterLeavesItsPreviewUsable) {
  TesterOpeners openers;
  openers.preview = [](QWidget* parent, ui::CommandTextSource& source) -> QWidget* {
    return new LabelPreviewWindow(source, parent);
  };
  TesterWindow tester(*printer.port, nullptr, openers);
  tester.ShowCommandText("QQ\r\n");
  // Qt applies a change of modality when a window is shown, so this has to come before show.
  tester.setWindowModality(Qt::ApplicationModal);
  tester.show();
  Press(tester, "Preview");
  auto* preview = tester.findChild<LabelPreviewWindow*>();
  ASSERT_NE(preview, nullptr);
  // The window must be on screen before it is clicked; a click sent earlier could be lost and look
  // like a blocked window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
  EXPECT_TRUE(ClickSelectsFirstItem(Find<QListWidget>(*preview, "Not drawn")));

  // The same window made by no one's child is blocked: the click proves something.
  FixedCommandText text("QQ\r\n");
  LabelPreviewWindow stranger(text);
  stranger.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&stranger));
  EXPECT_FALSE(ClickSelectsFirstItem(Find<QListWidget>(stranger, "Not drawn")));
}

TEST_F(TesterPreviewTest, WithoutAnOpenerPreviewDoesNothingAndTheBottomRowKeepsItsOrder) {
  TesterWindow tester(*printer.port);
  Press(tester, "Preview");
  EXPECT_EQ(tester.findChild<LabelPreviewWindow*>(), nullptr);
  // Preview comes between Convert and Close, in the tab order too.
  QWidget* convert = nullptr;
  for (QAbstractButton* b : tester.findChildren<QAbstractButton*>())
    if (b->text() == "Convert") convert = b;
  ASSERT_NE(convert, nullptr);
  // The three buttons have to be direct neighbours in the focus chain; another widget between them
  // would fail these checks too.
  EXPECT_EQ(qobject_cast<QAbstractButton*>(convert->nextInFocusChain())->text(), "Preview");
  EXPECT_EQ(qobject_cast<QAbstractButton*>(convert->nextInFocusChain()->nextInFocusChain())->text(), "Close");
}

// Run by hand for the README picture:
//   TAGWRIGHT_SHOT=docs/tester-preview.png preview_windows_test
//     --gtest_also_run_disabled_tests --gtest_filter='*Picture*'
TEST_F(TesterPreviewTest, DISABLED_PictureOfTheTesterBesideItsPreview) {
  TesterOpeners openers;
  LabelPreviewWindow* preview = nullptr;
  openers.preview = [&](QWidget* parent, ui::CommandTextSource& source) -> QWidget* {
    return preview = new LabelPreviewWindow(source, parent);
  };
  TesterWindow tester(*printer.port, nullptr, openers);
  tester.ShowCommandText(
      "SW812\r\nSL1218,24,G\r\nSM0,0\r\nT40,40,5,1,1,0,0,N,N,'VARNELO Label Printer'\r\n"
      "V40,110,U,48,48,1,B,N,N,0,L,0,'Ship to: 1200 Harbour Road'\r\n"
      "T40,180,3,1,1,0,0,N,N,'Order 2026-12-22 / 0042'\r\nB160,240,1,3,7,160,0,1,'LBL-000123456'\r\n"
      "B240,480,Q,2,M,8,0,'https://example.invalid/track/000123456'\r\n"
      "B240,820,P,30,5,2,0,1,0,3,10,0,'VARNELO Label Printer, This is Test Printing.'\r\n"
      "BD20,20,792,1198,B,6\r\nT40,1120,2,1,1,0,0,N,N,'Fragile'\r\nP2,1\r\nT40,40,a,1,1,0,0,N,N,'x'\r\n");
  tester.show();
  Press(tester, "Preview");
  ASSERT_NE(preview, nullptr);
  preview->resize(520, tester.height());
  QApplication::processEvents();
  const QPixmap left = tester.grab();
  const QPixmap right = preview->grab();
  QPixmap both(left.width() + right.width() + 12, std::max(left.height(), right.height()));
  // A new pixmap starts with undefined contents, so it is filled first. The colour stays visible
  // in the 12 pixel gap and below the shorter picture.
  both.fill(QColor(0x50, 0x50, 0x58));
  QPainter p(&both);
  p.drawPixmap(0, 0, left);
  p.drawPixmap(left.width() + 12, 0, right);
  // The painter has to let go of the pixmap before it is saved.
  p.end();
  const char* path = std::getenv("TAGWRIGHT_SHOT");
  // getenv returns null when the variable is not set. The assertion stops the test before that
  // null is used as a path.
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(both.save(QString::fromLocal8Bit(path)));
}

}  // namespace
}  // namespace tagwright::test
