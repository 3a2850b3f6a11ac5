#pragma once
// A connected fake printer and the recording services, for window tests
// that press buttons and check what reached the printer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QApplication>
#include <QPlainTextEdit>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "ui/widgets.h"

namespace tagwright {

class WindowTest : public ::testing::Test {
 protected:
  test::FakePrinter printer;
  std::shared_ptr<test::DeviceScript> device = printer.ConnectSerial();
  ui::RecordingServices services;
  PrinterPort& port = *printer.port;

 public:
  // Helpers for driving a window as a user would; the end-to-end tests use them too.
  template <class W = QWidget>
  static W* Find(QWidget& root, const QString& name) {
    QWidget* w = ui::FindControl(root, name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    W* typed = qobject_cast<W*>(w);
    EXPECT_NE(typed, nullptr) << name.toStdString() << " has another type";
    return typed;
  }
  // The text of an edit, a spin edit or a combo box.
  static QString TextOf(QWidget& root, const QString& name) {
    QWidget* w = ui::FindControl(root, name);
    if (auto* spin = qobject_cast<ui::SpinEdit*>(w)) return spin->Text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return text->toPlainText();
    ADD_FAILURE() << "no text control " << name.toStdString();
    return {};
  }
  static void Type(QWidget& root, const QString& name, const QString& text) {
    QWidget* w = ui::FindControl(root, name);
    if (auto* spin = qobject_cast<ui::SpinEdit*>(w)) return spin->SetText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->setText(text);
    ADD_FAILURE() << "no edit " << name.toStdString();
  }
  static void Choose(QWidget& root, const QString& name, const QString& item) {
    auto* combo = qobject_cast<QComboBox*>(ui::FindControl(root, name));
    ASSERT_NE(combo, nullptr) << name.toStdString();
    const int index = combo->findText(item);
    ASSERT_GE(index, 0) << item.toStdString() << " not in " << name.toStdString();
    combo->setCurrentIndex(index);
  }
  static QStringList Items(QWidget& root, const QString& name) {
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(ui::FindControl(root, name)))
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  static bool Enabled(QWidget& root, const QString& name) {
    QWidget* w = ui::FindControl(root, name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w && w->isEnabled();
  }
  static void Press(QWidget& root, const QString& caption) {
    ASSERT_TRUE(ui::ClickButton(root, caption)) << caption.toStdString();
  }
  // Keys as the user types them into the focused control.
  static void Keys(QWidget* target, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
    }
  }
  static void Enter(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &press);
  }
};

}  // namespace tagwright
