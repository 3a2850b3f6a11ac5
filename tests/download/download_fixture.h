#pragma once
// The download windows on the fake platform, with the recording services
// answering the file choosers, and files made in a folder of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "port/printer_port.h"

namespace tagwright::test {

// Bytes that show where they came from: no two neighbouring pieces alike.
inline std::string PatternBytes(size_t size, unsigned seed = 1) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + i / 4096 + seed) & 0xFF);
  return s;
}

class DownloadFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  QString MakeFile(const QString& name, const std::string& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  void Answer(const QString& path) { services.files.answers.push_back(path); }
  void Cancel() { services.files.answers.push_back(std::nullopt); }

  std::shared_ptr<DeviceScript> Connect(PortKind kind) {
    std::shared_ptr<DeviceScript> s = printer.Connect(kind);
    if (kind == PortKind::Usb) printer.port->Close();  // as the main window leaves it
    if (s) s->events.clear();
    printer.tcp.script.connections.clear();
    return s;
  }

  // What reached the printer, write by write. On Ethernet every write has
  // a connection of its own, after the one that setting keep-open made.
  std::vector<std::string> Writes(const std::shared_ptr<DeviceScript>& s) const {
    if (s) return s->Writes();
    std::vector<std::string> out;
    const auto& all = printer.tcp.script.connections;
    for (size_t i = all.empty() ? 0 : 1; i < all.size(); ++i) {
      const auto& c = all[i];
      std::string all;
      for (const auto& [time, bytes] : c.sends) all += bytes;
      out.push_back(all);
    }
    return out;
  }
  std::string AllWritten(const std::shared_ptr<DeviceScript>& s) const {
    std::string all;
    for (const std::string& w : Writes(s)) all += w;
    return all;
  }
  // Calls f after every write or send, whatever the kind.
  void OnWrite(const std::shared_ptr<DeviceScript>& s, std::function<void()> f) {
    if (s)
      s->onWrite = f;
    else
      printer.tcp.script.onSend = f;
  }

  // Controls by what the user sees.
  template <class T = QWidget>
  static T* Find(QWidget& root, const QString& name) {
    T* t = qobject_cast<T*>(ui::FindControl(root, name));
    EXPECT_NE(t, nullptr) << "no control " << name.toStdString();
    return t;
  }
  // The edit named `name` inside the group titled `group`.
  static QLineEdit* EditIn(QWidget& root, const QString& group, const QString& name) {
    for (QGroupBox* box : root.findChildren<QGroupBox*>())
      if (box->title() == group) return Find<QLineEdit>(*box, name);
    ADD_FAILURE() << "no group " << group.toStdString();
    return nullptr;
  }
  // The value shown after a caption such as "File Name: ".
  static QString ValueOf(QWidget& root, const QString& caption) {
    for (QLabel* label : root.findChildren<QLabel*>())
      if (label->accessibleDescription() == caption) return label->text();
    ADD_FAILURE() << "no value " << caption.toStdString();
    return {};
  }
  static void Click(QWidget& root, const QString& caption) {
    EXPECT_TRUE(ui::ClickButton(root, caption)) << "cannot press " << caption.toStdString();
  }
  static bool WaitCursorShown() {
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }

  QTemporaryDir folder;
  FakePrinter printer;
  ui::RecordingServices services;
};

}  // namespace tagwright::test
