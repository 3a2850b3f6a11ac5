// Every window of the program: each label names its control, each input
// control carries a name that screen readers and test robots can find it
// by, and the keyboard reaches every control.
#include <gtest/gtest.h>

#include <QApplication>

#include <QKeyEvent>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "calibration/calibration_extra_window.h"
#include "calibration/calibration_manager.h"
#include "calibration/printer_status_window.h"
#include "doubles/fake_platform.h"
#include "doubles/fixed_command_text.h"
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
#include "doubles/recording_services.h"
#include "ui/widgets.h"

namespace tagwright {
namespace {

using Factory = std::function<std::unique_ptr<QWidget>(PrinterPort&)>;

// One window under test. Listing a case creates no widget: the factory runs in the test body,
// because a QWidget needs an existing QApplication.
struct WindowCase {
  const char* name;
  Factory make;
};

// Makes the case for a window whose constructor can be called with just the printer port. Windows
// that take other arguments spell out their own factory in the list below.
template <typename W>
WindowCase Window(const char* name) {
  return {name, [](PrinterPort& port) { return std::unique_ptr<QWidget>(new W(port)); }};
}

class Accessibility : public ::testing::TestWithParam<WindowCase> {};

// Tells whether a widget takes a value from the user. QScrollBar derives from QAbstractSlider, so
// it has to be ruled out before the slider check. QTextEdit and QPlainTextEdit are separate
// classes in Qt, hence both casts.
bool IsInput(QWidget* w) {
  if (qobject_cast<QScrollBar*>(w)) return false;  // part of its scroll area
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
         qobject_cast<QAbstractSlider*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

TEST_P(Accessibility, LabelsNameTheirControlsAndTheKeyboardReachesThem) {
  // The services and the printer are declared before the window, so they are destroyed after it
  // and stay valid while its destructor runs.
  ui::RecordingServices services;
  test::FakePrinter printer;
  printer.ConnectSerial();
  std::unique_ptr<QWidget> window = GetParam().make(*printer.port);
  window->show();

  // Compares each label with the name derived by the same function that MakeLabel uses. A control
  // renamed later fails here, and so does one that is the buddy of two labels with different
  // captions, since it holds only one name. Labels without a buddy are plain text and are skipped.
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->buddy()) continue;
    EXPECT_EQ(label->buddy()->accessibleName(), ui::AccessibleNameFromCaption(label->text()))
        << GetParam().name << ": " << label->text().toStdString();
  }
  // findChildren descends through all levels, so controls on tab pages that are not shown are
  // checked as well.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // The line edit inside a spin or combo box belongs to its owner.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
      continue;
    if (IsInput(w)) {
      // A field without a name would be announced only by its type, so the message gives the class
      // and object name to find it by.
      EXPECT_FALSE(w->accessibleName().isEmpty())
          << GetParam().name << ": unnamed " << w->metaObject()->className() << " " << w->objectName().toStdString();
      // This tests the focus policy and not the present focus, so it also covers controls that are
      // disabled or hidden at the moment.
      EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << GetParam().name << ": " << w->accessibleName().toStdString();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      // A visible caption is enough to identify a button; one without text, such as a button with
      // only an icon, needs an accessible name.
      EXPECT_FALSE(b->text().isEmpty() && b->accessibleName().isEmpty()) << GetParam().name;
      EXPECT_NE(b->focusPolicy() & Qt::TabFocus, 0) << GetParam().name << ": " << b->text().toStdString();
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
  // Drops what connecting recorded. This happens before the window is made, so the later checks
  // concern only what the window sends.
  script->events.clear();
  std::unique_ptr<QWidget> window = GetParam().make(*printer.port);
  window->show();
  // The fields are collected before any key is sent, because handling Enter may close the window.
  // A spin box is entered itself, not its inner line edit, and combo boxes with their inner edits
  // are left out.
  std::vector<QWidget*> fields;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit || qobject_cast<QAbstractSpinBox*>(w)) fields.push_back(w);
  }
  for (QWidget* field : fields) {
    // Enter in an earlier field may have closed the window. Without showing it again, the
    // remaining fields would count as invisible and be skipped without a check.
    if (!window->isVisible()) window->show();
    // Fields that are disabled, or on a tab page not shown, cannot receive a user's Enter and are
    // not tried.
    if (!field->isEnabled() || !field->isVisible()) continue;
    field->setFocus();
    // Delivered straight to the field. A line edit leaves Return unaccepted, so the event travels
    // up through its parents to the dialog, which is where a default or auto-default button would
    // be pressed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &press);
    // The release completes the keystroke, for code that acts on key up.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &release);
    // Checked after every field, so a failure names the field whose Enter caused the traffic along
    // with the first thing sent.
    EXPECT_TRUE(script->Writes().empty()) << GetParam().name << ": Enter in " << field->accessibleName().toStdString()
                                          << " sent " << (script->Writes().empty() ? "" : script->Writes().front());
    // Starts the next field with an empty record, so that one failure is not reported again for
    // the fields after it.
    script->events.clear();
  }
}

// Runs both tests once per window. The generator at the end uses the case name as the test name,
// so names must be unique and consist of letters, digits and underscores, as GoogleTest requires.
// A new window is covered by adding it here.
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
                     // Sets lo and hi and leaves the other inputs at their defaults; the case with
                     // default inputs throughout follows below.
                     CalibrationExtraInputs inputs;
                     inputs.lo = 10;
                     inputs.hi = 12;
                     return std::unique_ptr<QWidget>(new CalibrationExtraWindow(port, inputs));
                   }},
        WindowCase{"LabelPreviewWindow",
                   [](PrinterPort&) {
                     // The window gets the command text by reference, so the text has to live as
                     // long as the window does. Making it a child of the window ensures that: Qt
                     // deletes children in the base class destructor, after the window's own
                     // destructor has finished.
                     auto* text = new test::FixedCommandText("BD0,0,10,10,O\r\nP1\r\nQQ\r\n");
                     auto window = std::make_unique<LabelPreviewWindow>(*text);
                     text->setParent(window.get());
                     return std::unique_ptr<QWidget>(window.release());
                   }},
        WindowCase{"CalibrationExtraWindowWithNothingOffered",
                   [](PrinterPort& port) {
                     // The same window with no input set, so that its controls are checked in that
                     // state too.
                     return std::unique_ptr<QWidget>(new CalibrationExtraWindow(port, CalibrationExtraInputs{}));
                   }},
        Window<RfidConfigWindow>("RfidConfigWindow"), Window<RfidWriteWindow>("RfidWriteWindow"),
        Window<RfidReadWindow>("RfidReadWindow"),
        Window<RfidWriteBuilder>("RfidWriteBuilder"), Window<RfidReadBuilder>("RfidReadBuilder"),
        Window<RfidPasswordBuilder>("RfidPasswordBuilder"), Window<RfidSecurityBuilder>("RfidSecurityBuilder"),
        Window<RfidKillBuilder>("RfidKillBuilder"), Window<FileTransferWindow>("FileTransferWindow"),
        Window<PcxDownloaderWindow>("PcxDownloaderWindow")),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tagwright
