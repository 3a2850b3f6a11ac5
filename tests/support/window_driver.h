#pragma once
// Drives a window as a user does, by the captions and accessible names the
// user sees: find a control, read its text, type, choose, press, list items,
// ask whether it is enabled, send keys. "Press" always means clicking a
// button; "Choose" always picks a list item and notifies the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include "doubles/recording_services.h"
#include "ui/widgets.h"

namespace tagwright::test {

struct WindowDriver {
  template <class W = QWidget>
  static W* Find(QWidget& root, const QString& name) {
    QWidget* w = ui::FindControl(root, name);
    EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
    W* typed = qobject_cast<W*>(w);
    EXPECT_NE(typed, nullptr) << "control " << name.toStdString() << " has another type";
    return typed;
  }
  // The text of an edit, a spin edit, a list or a multi-line edit.
  static QString TextOf(QWidget& root, const QString& name) {
    QWidget* w = ui::FindControl(root, name);
    if (auto* spin = qobject_cast<ui::SpinEdit*>(w)) return spin->Text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return text->toPlainText();
    ADD_FAILURE() << "no text control " << name.toStdString();
    return {};
  }
  // Puts text into an edit or spin edit, as a paste would.
  static void Type(QWidget& root, const QString& name, const QString& text) {
    QWidget* w = ui::FindControl(root, name);
    if (auto* spin = qobject_cast<ui::SpinEdit*>(w)) return spin->SetText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->setText(text);
    ADD_FAILURE() << "no edit " << name.toStdString();
  }
  // Picks an item as the user does, notifying the window.
  static void Choose(QWidget& root, const QString& name, const QString& item) {
    auto* combo = qobject_cast<QComboBox*>(ui::FindControl(root, name));
    ASSERT_NE(combo, nullptr) << "no list " << name.toStdString();
    const int index = combo->findText(item);
    ASSERT_GE(index, 0) << item.toStdString() << " not in " << name.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  static QStringList Items(QWidget& root, const QString& name) {
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(ui::FindControl(root, name)))
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  static bool Enabled(QWidget& root, const QString& name) {
    QWidget* w = ui::FindControl(root, name);
    EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
    return w && w->isEnabled();
  }
  static void Press(QWidget& root, const QString& caption) {
    EXPECT_TRUE(ui::ClickButton(root, caption)) << "cannot press " << caption.toStdString();
  }
  // A scripted showing of a modal dialog that presses one of its buttons.
  static ui::ScriptedModalRunner::Step Pressing(const QString& caption) {
    return [caption](QDialog& d) {
      Press(d, caption);
      return d.result();
    };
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

}  // namespace tagwright::test
