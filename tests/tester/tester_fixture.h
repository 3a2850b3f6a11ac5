#pragma once
// The tester and its builders on a fake serial printer, with the recording
// services, driven the way a user does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "support/window_driver.h"
#include "tester/tester_text.h"
#include "ui/widgets.h"

namespace tagwright::test {

class TesterFixture : public ::testing::Test, public WindowDriver {
 protected:
  void SetUp() override {
    script = printer.ConnectSerial();
    script->events.clear();
  }
  PrinterPort& port() { return *printer.port; }
  std::vector<std::string> Writes() const { return script->Writes(); }
  static std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Load through the window's button, the file dialog answering path.
  void LoadFile(QWidget& window, const QString& path) {
    services.files.answers = {path};
    Press(window, "Load");
  }
  // The box's characters written in a code page block by block, the way
  // Multi Send must write them: "\r\n" before each block but the first and
  // those that go on with the line before.
  static std::string BlockBytes(const QTextDocument& document, const TextCodec& codec) {
    std::string bytes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      if (block != document.begin() && !ContinuesLine(block)) bytes += "\r\n";
      BoxToCommandText(block.text(), codec, bytes);
    }
    return bytes;
  }
  static void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << bytes;
  }

  FakePrinter printer;
  std::shared_ptr<DeviceScript> script;
  ui::RecordingServices services;
};

}  // namespace tagwright::test
