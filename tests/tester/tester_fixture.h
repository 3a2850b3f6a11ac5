#pragma once
// The tester and its builders on a fake serial printer, with the recording
// services, and helpers to fill in controls the way a user does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "ui/widgets.h"

namespace tagwright::test {

class TesterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    script = printer.ConnectSerial();
    script->events.clear();
  }
  PrinterPort& port() { return *printer.port; }
  std::vector<std::string> Writes() const { return script->Writes(); }

  template <class T = QWidget>
  static T* Find(QWidget& root, const QString& name) {
    QWidget* w = ui::FindControl(root, name);
    EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
    T* t = qobject_cast<T*>(w);
    EXPECT_NE(t, nullptr) << "control " << name.toStdString() << " has another type";
    return t;
  }
  // The text of an edit or spin edit.
  static QString TextOf(QWidget& root, const QString& name) {
    QWidget* w = Find(root, name);
    if (auto* spin = qobject_cast<ui::SpinEdit*>(w)) return spin->Text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    ADD_FAILURE() << name.toStdString() << " is no edit";
    return {};
  }
  static void Type(QWidget& root, const QString& name, const QString& text) {
    QWidget* w = Find(root, name);
    if (auto* spin = qobject_cast<ui::SpinEdit*>(w)) return spin->SetText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->setText(text);
    ADD_FAILURE() << name.toStdString() << " is no edit";
  }
  // Picks an item as the user does, notifying the window.
  static void Choose(QWidget& root, const QString& name, const QString& item) {
    auto* combo = Find<QComboBox>(root, name);
    if (!combo) return;
    const int index = combo->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  static void Click(QWidget& root, const QString& caption) {
    EXPECT_TRUE(ui::ClickButton(root, caption)) << "cannot press " << caption.toStdString();
  }
  // A scripted showing that presses one button of the dialog.
  static ui::ScriptedModalRunner::Step Press(const QString& caption) {
    return [caption](QDialog& d) {
      Click(d, caption);
      return d.result();
    };
  }

  FakePrinter printer;
  std::shared_ptr<DeviceScript> script;
  ui::RecordingServices services;
};

}  // namespace tagwright::test
