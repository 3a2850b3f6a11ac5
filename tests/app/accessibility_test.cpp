// Every window of the program: each label names its control, each input
// control carries a name that screen readers and test robots can find it
// by, the keyboard reaches every control, and every display that shows a
// value is found by its caption and read as its content.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "calibration/calibration_extra_window.h"
#include "calibration/calibration_manager.h"
#include "calibration/printer_status_window.h"
#include "doubles/fake_platform.h"
#include "doubles/fixed_command_text.h"
#include "doubles/recording_services.h"
#include "download/file_transfer_window.h"
#include "download/pcx_downloader_window.h"
#include "preview/label_preview_window.h"
#include "rfid/rfid_config_window.h"
#include "rfid/rfid_kill_builder.h"
#include "rfid/rfid_password_builder.h"
#include "rfid/rfid_read_builder.h"
#include "rfid/rfid_read_window.h"
#include "rfid/rfid_security_builder.h"
#include "rfid/rfid_write_builder.h"
#include "rfid/rfid_write_window.h"
#include "settings/printer_info_page.h"
#include "settings/user_setting_manager.h"
#include "tester/barcode_1d_builder.h"
#include "tester/barcode_2d_builder.h"
#include "tester/bitmap_text_builder.h"
#include "tester/block_draw_builder.h"
#include "tester/character_set_window.h"
#include "tester/convert_unit_window.h"
#include "tester/font_finder_window.h"
#include "tester/label_setting_builder.h"
#include "tester/printing_copies_builder.h"
#include "tester/printing_setting_builder.h"
#include "tester/tester_window.h"
#include "tester/two_byte_codepage_window.h"
#include "tester/vector_text_builder.h"
#include "ui/widgets.h"

namespace tagwright {
namespace {

using Factory = std::function<std::unique_ptr<QWidget>(PrinterPort&)>;
// What a window shows after a typical use: caption and value of each display.
using Shown = std::vector<std::pair<QString, QString>>;
using Fill = std::function<Shown(QWidget&, test::DeviceScript&)>;

// One window under test: name ends up in the test's name and in failure messages, and make builds
// the window on a given port. fill may stay empty for the Accessibility suite, which does not call
// it. AccessibleValues calls it unconditionally, so a case listed there must have one, or the
// empty function throws.
struct WindowCase {
  const char* name;
  Factory make;
  Fill fill = {};
};

// Covers windows that can be built from a port alone. Those with other constructor arguments spell
// out their WindowCase and its factory in the lists at the end.
template <typename W>
WindowCase Window(const char* name, Fill fill = {}) {
  return {name, [](PrinterPort& port) { return std::unique_ptr<QWidget>(new W(port)); }, std::move(fill)};
}

// Holds no state of its own; each test builds its own printer and window, so a case cannot be
// upset by what an earlier one left behind.
class Accessibility : public ::testing::TestWithParam<WindowCase> {};

bool IsInput(QWidget* w) {
  // A scroll bar is a QAbstractSlider too, so it has to be turned away before the slider test
  // below accepts it.
  if (qobject_cast<QScrollBar*>(w)) return false;  // part of its scroll area
  // QPlainTextEdit does not derive from QTextEdit, so both need a cast of their own.
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
         qobject_cast<QAbstractSlider*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

// The window is declared after the printer and so destroyed before it, which keeps the port alive
// for as long as the window may use it. The other tests keep the same order.
TEST_P(Accessibility, LabelsNameTheirControlsAndTheKeyboardReachesThem) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  printer.ConnectSerial();
  std::unique_ptr<QWidget> window = GetParam().make(*printer.port);
  window->show();

  for (QLabel* label : window->findChildren<QLabel*>()) {
    // A label without a buddy is plain text or a display of its own; displays have their own test
    // further down.
    if (!label->buddy()) continue;
    // This fails when a label's text is changed after NewLabel without renaming the control, or
    // when a control is renamed behind its label's back.
    EXPECT_EQ(label->buddy()->accessibleName(), ui::AccessibleNameFromCaption(label->text()))
        << GetParam().name << ": " << label->text().toStdString();
  }
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // The line edit inside a spin or combo box belongs to its owner.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
    if (IsInput(w)) {
      EXPECT_FALSE(w->accessibleName().isEmpty())
          << GetParam().name << ": unnamed " << w->metaObject()->className() << " " << w->objectName().toStdString();
      // Tests the Tab bit alone: StrongFocus and WheelFocus contain it, while ClickFocus does not
      // and would leave the field to the mouse.
      EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << GetParam().name << ": " << w->accessibleName().toStdString();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      // Either is enough: a button showing just an icon needs an accessible name, and one with a
      // caption is known by that.
      EXPECT_FALSE(b->text().isEmpty() && b->accessibleName().isEmpty()) << GetParam().name;
      // Tab reaches a radio group at its chosen button; the arrow keys the others.
      const bool reachedByArrows = qobject_cast<QRadioButton*>(b) && b->autoExclusive() && !b->isChecked();
      // Leaves out the unchosen buttons of a radio group, whose Tab stop may be taken away in
      // favour of the chosen one.
      if (!reachedByArrows)
        EXPECT_NE(b->focusPolicy() & Qt::TabFocus, 0) << GetParam().name << ": " << b->text().toStdString();
    }
  }
}

// Every window fits a 1366 by 700 screen (a laptop's, less a panel) at its
// minimum size, with every control inside it and none squeezed below its
// own minimum. Under a scale factor (QT_SCALE_FACTOR=1.25, run as a test
// of its own) the screen has as many fewer logical pixels.
TEST_P(Accessibility, FitsALaptopScreenAtItsMinimumSize) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  printer.ConnectSerial();
  std::unique_ptr<QWidget> window = GetParam().make(*printer.port);
  window->show();
  const qreal ratio = window->devicePixelRatioF();
  // Qt lays out in logical pixels, so the physical size is divided by the ratio: at 1.25 the
  // screen is 1092 by 560, the fraction of 1092.8 being cut off.
  const QSize screen(static_cast<int>(1366 / ratio), static_cast<int>(700 / ratio));
  // An explicit minimum and the one the layout asks for can differ in either direction, so the
  // larger is taken for width and height separately.
  QSize smallest = window->minimumSize().expandedTo(window->minimumSizeHint());
  // The window manager's frame and title bar take about this much.
  const QSize frame(0, 32);
  // At scale 1 the width may reach 1366, and the height checked next may reach 668, since the
  // title bar takes 32 of the 700.
  EXPECT_LE(smallest.width() + frame.width(), screen.width()) << GetParam().name << " at scale " << ratio;
  EXPECT_LE(smallest.height() + frame.height(), screen.height()) << GetParam().name << " at scale " << ratio;
  window->resize(smallest);
  // The layout has to run before anything is measured; otherwise the controls would still have the
  // places they had at the opening size.
  if (window->layout()) window->layout()->activate();
  QApplication::processEvents();
  const QRect area = window->rect();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Controls hidden inside the window, such as those on a tab page not shown, have no settled
    // place to check, and a child that is a window of its own is not laid out in this one.
    if (!w->isVisibleTo(window.get()) || w->isWindow()) continue;
    // What a scroll area holds may lie beyond its view: it scrolls.
    bool scrolled = false;
    // Looks at ancestors below the window. The scroll area itself is therefore still checked,
    // while its viewport and what lies in that are not.
    for (QWidget* p = w->parentWidget(); p && p != window.get(); p = p->parentWidget())
      if (qobject_cast<QAbstractScrollArea*>(p)) scrolled = true;
    if (scrolled) continue;
    // A widget's own position is relative to its parent, so it is mapped up to the window before
    // being compared with the window's area.
    const QRect placed(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    const std::string what = std::string(GetParam().name) + ": " + w->metaObject()->className() + " \"" +
                             (w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName()).toStdString() +
                             "\"";
    EXPECT_TRUE(area.contains(placed)) << what << " lies outside the window at its minimum size";
    // A tab strip narrower than its tabs scrolls them with arrows of its own.
    const bool tabArrow = qobject_cast<QTabBar*>(w->parentWidget()) != nullptr;
    if (!tabArrow && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w))) {
      const QSize least = w->minimumSizeHint();
      // The maximum caps the demand: a button fixed at 30 wide whose hint asks for 75 has to be 30
      // wide, not 75.
      EXPECT_GE(w->width(), std::min(least.width(), w->maximumWidth())) << what << " is squeezed";
      EXPECT_GE(w->height(), std::min(least.height(), w->maximumHeight())) << what << " is squeezed";
    }
  }
}

// Enter in a field must not press a button that
// talks to the printer: a dialog without a default button lets Qt press the
// first auto-default one. (A builder's Enter closes it, which sends nothing.)
TEST_P(Accessibility, EnterInATypedFieldSendsNothing) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  auto script = printer.ConnectSerial();
  // Drops what connecting recorded. Clearing comes before the window is built, so a write made
  // while it opens would still be there at the first field's check.
  script->events.clear();
  std::unique_ptr<QWidget> window = GetParam().make(*printer.port);
  window->show();
  std::vector<QWidget*> fields;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // The inner line edit of a spin box is left out because the box itself is put on the list and
    // gets the key.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit || qobject_cast<QAbstractSpinBox*>(w)) fields.push_back(w);
  }
  for (QWidget* field : fields) {
    // Enter may have closed a builder; showing it again lets the remaining fields have their turn.
    if (!window->isVisible()) window->show();
    // isVisible, unlike isVisibleTo, needs the whole chain of parents on screen, so a field on a
    // tab page not shown is passed over.
    if (!field->isEnabled() || !field->isVisible()) continue;
    field->setFocus();
    // The event goes straight to the field, and Qt passes a key the field does not accept on to
    // its parents. That is how Enter reaches the dialog and its default button.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &release);
    EXPECT_TRUE(script->Writes().empty()) << GetParam().name << ": Enter in " << field->accessibleName().toStdString()
                                          << " sent " << (script->Writes().empty() ? "" : script->Writes().front());
    // Cleared after each field, so that one offending field is not blamed on those after it.
    script->events.clear();
  }
}

// The accessible objects of a window, as assistive technology walks them.
void Walk(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& out) {
  // A child may have no interface; it is skipped, and its siblings are still visited. The list
  // comes out with parents ahead of their children.
  if (!node) return;
  out.push_back(node);
  for (int i = 0; i < node->childCount(); ++i) Walk(node->child(i), out);
}

// What assistive technology reads as the content of an object.
QString Content(QAccessibleInterface* node) {
  // The text interface comes first because it gives the content even where an object's name hides
  // its text, as with a named label; the value is the fallback.
  if (QAccessibleTextInterface* text = node->textInterface()) return text->text(0, text->characterCount());
  return node->text(QAccessible::Value);
}

// A picture frame: a label of fixed size holding no text, whose content is
// an image (described in its accessible description), not a value.
bool IsPictureFrame(QLabel* label) { return label->text().isEmpty() && label->minimumSize() == label->maximumSize(); }

// A control that shows a value rather than takes one: a label given a name
// of its own, or a read-only field.
bool IsDisplay(QWidget* w) {
  // A label made by NewLabel names its control and gets no accessible name itself, so captions do
  // not count as displays; a ValueLabel is named in its constructor and does.
  if (auto* label = qobject_cast<QLabel*>(w)) return !label->accessibleName().isEmpty() && !IsPictureFrame(label);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->isReadOnly();
  if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return text->isReadOnly();
  return false;
}

void ShowProbe(QWidget* w, const QString& probe) {
  // Has to come before the QLabel case, which would also match: SetValue sends the update event to
  // assistive technology, and a bare setText would bypass that code.
  if (auto* value = qobject_cast<ui::ValueLabel*>(w)) return value->SetValue(probe);
  if (auto* label = qobject_cast<QLabel*>(w)) return label->setText(probe);
  // Read-only stops typing, not setText, so the probe gets in.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->setText(probe);
  if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return text->setPlainText(probe);
}

TEST_P(Accessibility, EveryDisplayIsFoundByItsCaptionAndReadsAsItsContent) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  std::shared_ptr<test::DeviceScript> script = printer.ConnectSerial();
  std::unique_ptr<QWidget> window = GetParam().make(*printer.port);
  window->show();
  std::vector<QAccessibleInterface*> tree;
  // Taken once, before the displays are probed. Changing their text alters no object in the tree,
  // so the list serves the whole loop.
  Walk(QAccessible::queryAccessibleInterface(window.get()), tree);

  // Whatever a display shows is read back through its own interface.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!IsDisplay(w)) continue;
    const QString caption = w->accessibleName();
    SCOPED_TRACE(GetParam().name + std::string(": ") + w->metaObject()->className() + " " + caption.toStdString());
    EXPECT_FALSE(caption.isEmpty());
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
    // Ends the test for this window, since the checks that follow use the interface.
    ASSERT_NE(node, nullptr);
    // Qt keeps one interface for each object and returns it again, so comparing pointers tells
    // whether the walk from the window came upon this display.
    EXPECT_NE(std::find(tree.begin(), tree.end(), node), tree.end()) << "not reachable from the window";
    EXPECT_EQ(node->text(QAccessible::Name), caption);
    // Labels have to give the caption as their description as well; read-only fields are held to
    // their name alone.
    if (qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(node->text(QAccessible::Description), caption);
    }
    ShowProbe(w, QStringLiteral("12.5 probe"));
    // Reading back the probe shows that the content follows the display at once and is not a copy
    // of its caption.
    EXPECT_EQ(Content(node), QStringLiteral("12.5 probe"));
  }
}

// A suite of its own, because its cases need a fill function and cover a smaller list of windows.
class AccessibleValues : public ::testing::TestWithParam<WindowCase> {};

TEST_P(AccessibleValues, ShownAfterUseReadBackByCaption) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  std::shared_ptr<test::DeviceScript> script = printer.ConnectSerial();
  // Leaves the script without the traffic of connecting before the window is built and used.
  script->events.clear();
  std::unique_ptr<QWidget> window = GetParam().make(*printer.port);
  window->show();
  // fill both works the window and returns what it should now show, so the tree is walked
  // afterwards and includes controls made during that use.
  const Shown expected = GetParam().fill(*window, *script);
  std::vector<QAccessibleInterface*> tree;
  Walk(QAccessible::queryAccessibleInterface(window.get()), tree);
  for (const auto& [caption, value] : expected) {
    // Several objects can bear one name, for instance a caption label and the control beside it.
    // Their contents are gathered and one match is enough; a caption found nowhere leaves the list
    // empty and fails.
    QStringList read;
    for (QAccessibleInterface* node : tree)
      if (node->text(QAccessible::Name) == caption) read << Content(node);
    EXPECT_TRUE(read.contains(value)) << GetParam().name << ": " << caption.toStdString() << " reads "
                                      << read.join(" | ").toStdString() << ", shows " << value.toStdString();
  }
}

void Click(QWidget& window, const QString& caption) {
  // A missing button is reported here by its caption, but the test goes on, so the value checks
  // after it may fail as well.
  EXPECT_TRUE(ui::ClickButton(window, caption)) << caption.toStdString();
}
void Type(QWidget& window, const QString& name, const QString& text) {
  // An unknown name is expected to end in the failure below: a null pointer passes through both
  // casts as null.
  QWidget* w = ui::FindControl(window, name);
  // Text set like this does not emit textEdited, so a window that reacts to typing alone will not
  // notice; the fills press a button afterwards.
  if (auto* spin = qobject_cast<ui::SpinEdit*>(w)) return spin->SetText(text);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->setText(text);
  ADD_FAILURE() << "no field " << name.toStdString();
}

Shown TesterAfterThreeSends(QWidget& w, test::DeviceScript&) {
  Type(w, "Send count", "3");
  Click(w, "Multi Send");
  return {{"Sent counter", "3"}};
}

Shown ManagerAfterGets(QWidget& w, test::DeviceScript& script) {
  // Valid because this fill is paired with the UserSettingManager case alone; another window would
  // make the cast undefined.
  auto& manager = static_cast<UserSettingManager&>(w);
  // Set just before Get and in the order of the rows expected below. The line ends must not show
  // up in the values, and the bare 35 has to gain its unit.
  script.replies = {"KV-412\r\n", "DT\r\n", "V2.10\r\n", "35\r\n"};
  manager.PrinterInfo()->Get();
  return {
      {"Model Name", "KV-412"}, {"Model Type", "DT"}, {"Firmware Version", "V2.10"}, {"TPH Temperature", "35 Celsius"}};
}

Shown DensityAtPositionFive(QWidget& w, test::DeviceScript&) {
  // The slider's position and the density shown are different numbers: position 5 has to read 15,
  // so a display that merely echoed the slider would fail.
  w.findChild<QAbstractSlider*>()->setValue(5);
  return {{"Density", "15"}};
}

Shown LabelSettingInMm(QWidget& w, test::DeviceScript&) {
  // Clicking mm has to change the four unit displays as well as the number: 101.6 mm is 4 inches
  // at 25.4 mm each.
  Click(w, "mm");
  return {{"Width unit", "mm"},
          {"Length unit", "mm"},
          {"X Margin unit", "mm"},
          {"Y Margin unit", "mm"},
          {"Width", "101.6"}};
}

Shown TwoInchesInMm(QWidget& w, test::DeviceScript&) {
  // 2 times 25.4 is 50.8, which must appear in the field named mm.
  Type(w, "inch", "2");
  Click(w, "Convert Unit");
  return {{"mm", "50.8"}};
}

Shown QrCodeChosen(QWidget& w, test::DeviceScript&) {
  auto* type = qobject_cast<QComboBox*>(ui::FindControl(w, "2D Barcode Type"));
  // If the entry is missing, findText gives -1, which clears the choice instead of selecting a
  // code.
  type->setCurrentIndex(type->findText("QR Code"));
  return {{"Type", "Q"}};
}

Shown FontsFound(QWidget& w, test::DeviceScript&) {
  // The two sizes go in before the search button is pressed, which is picked by object name and
  // not by caption. The three results are then read by their captions.
  Type(w, "Width", "10");
  Type(w, "Height", "20");
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->objectName() == "findMostSimilar") b->click();
  return {{"Font", "5"}, {"X Multi", "3"}, {"Y Multi", "4"}};
}

Shown JisChosen(QWidget& w, test::DeviceScript&) {
  auto* table = qobject_cast<QComboBox*>(ui::FindControl(w, "Code Table"));
  // Choosing the table in code has to refresh the display just as a user's choice does, with no
  // button pressed.
  table->setCurrentIndex(table->findText("JIS"));
  return {{"Block Area", "81 to EE, FA to FC"}};
}

// The last argument names each case after its window, so the tests can be filtered by it.
// Googletest wants these names unique within the suite and made of letters, digits and
// underscores, which is why the second CalibrationExtraWindow case has a longer one.
INSTANTIATE_TEST_SUITE_P(
    Windows, Accessibility,
    ::testing::Values(
        WindowCase{"MainWindow", [](PrinterPort& port) { return std::unique_ptr<QWidget>(new MainWindow(port, {})); }},
        WindowCase{"ConvertUnitWindow", [](PrinterPort&) { return std::unique_ptr<QWidget>(new ConvertUnitWindow); }},
        Window<UserSettingManager>("UserSettingManager"), Window<TesterWindow>("TesterWindow"),
        Window<LabelSettingBuilder>("LabelSettingBuilder"), Window<PrintingSettingBuilder>("PrintingSettingBuilder"),
        Window<PrintingCopiesBuilder>("PrintingCopiesBuilder"), Window<BitmapTextBuilder>("BitmapTextBuilder"),
        Window<VectorTextBuilder>("VectorTextBuilder"), Window<BlockDrawBuilder>("BlockDrawBuilder"),
        Window<CharacterSetWindow>("CharacterSetWindow"), Window<Barcode1DBuilder>("Barcode1DBuilder"),
        Window<Barcode2DBuilder>("Barcode2DBuilder"), Window<FontFinderWindow>("FontFinderWindow"),
        Window<TwoByteCodepageWindow>("TwoByteCodepageWindow"), Window<CalibrationManager>("CalibrationManager"),
        Window<PrinterStatusWindow>("PrinterStatusWindow"),
        WindowCase{"CalibrationExtraWindow",
                   [](PrinterPort& port) {
                     // Two limits are filled in here and the other inputs keep their defaults; the
                     // case with nothing offered passes the defaults throughout.
                     CalibrationExtraInputs inputs;
                     inputs.lo = 10;
                     inputs.hi = 12;
                     return std::unique_ptr<QWidget>(new CalibrationExtraWindow(port, inputs));
                   }},
        WindowCase{"LabelPreviewWindow",
                   [](PrinterPort&) {
                     // The window takes the text by reference, so the text must not go first. Made
                     // a child of the window, it is deleted by the window's base destructor, after
                     // the preview's own destructor has run.
                     auto* text = new test::FixedCommandText("BD0,0,10,10,O\r\nP1\r\nQQ\r\n");
                     auto window = std::make_unique<LabelPreviewWindow>(*text);
                     text->setParent(window.get());
                     return std::unique_ptr<QWidget>(window.release());
                   }},
        WindowCase{"CalibrationExtraWindowWithNothingOffered",
                   [](PrinterPort& port) {
                     return std::unique_ptr<QWidget>(new CalibrationExtraWindow(port, CalibrationExtraInputs{}));
                   }},
        Window<RfidConfigWindow>("RfidConfigWindow"), Window<RfidWriteWindow>("RfidWriteWindow"),
        Window<RfidReadWindow>("RfidReadWindow"), Window<RfidWriteBuilder>("RfidWriteBuilder"),
        Window<RfidReadBuilder>("RfidReadBuilder"), Window<RfidPasswordBuilder>("RfidPasswordBuilder"),
        Window<RfidSecurityBuilder>("RfidSecurityBuilder"), Window<RfidKillBuilder>("RfidKillBuilder"),
        Window<FileTransferWindow>("FileTransferWindow"), Window<PcxDownloaderWindow>("PcxDownloaderWindow")),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// The windows that show values of their own, each after a typical use.
INSTANTIATE_TEST_SUITE_P(
    Windows, AccessibleValues,
    ::testing::Values(WindowCase{"ConvertUnitWindow",
                                 [](PrinterPort&) { return std::unique_ptr<QWidget>(new ConvertUnitWindow); },
                                 TwoInchesInMm},
                      Window<UserSettingManager>("UserSettingManager", ManagerAfterGets),
                      Window<TesterWindow>("TesterWindow", TesterAfterThreeSends),
                      Window<LabelSettingBuilder>("LabelSettingBuilder", LabelSettingInMm),
                      Window<PrintingSettingBuilder>("PrintingSettingBuilder", DensityAtPositionFive),
                      Window<Barcode2DBuilder>("Barcode2DBuilder", QrCodeChosen),
                      Window<FontFinderWindow>("FontFinderWindow", FontsFound),
                      Window<TwoByteCodepageWindow>("TwoByteCodepageWindow", JisChosen)),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tagwright
