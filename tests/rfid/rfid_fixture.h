#pragma once
// The RFID windows and builders on a fake printer (serial unless a test
// connects another kind), with the recording services and helpers that
// work the controls as a user does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "doubles/job_fixture.h"
#include "doubles/recording_services.h"
#include "support/window_driver.h"
#include "ui/builder_loop.h"

namespace tagwright::test {

inline const QString INFORMATION = QStringLiteral("Information");
inline const QString WARNNING = QStringLiteral("Warnning");
inline const QString WARNING = QStringLiteral("Warning");

// The shared driver, and what these windows need besides.
struct Controls : WindowDriver {
  static QString Current(QWidget& root, const QString& list) {
    auto* combo = Find<QComboBox>(root, list);
    return combo ? combo->currentText() : QString();
  }
  static bool Checked(QWidget& root, const QString& caption) {
    auto* b = Find<QAbstractButton>(root, caption);
    return b && b->isChecked();
  }
  // Text set at once, as a paste does, reported as the user's edit.
  static void Paste(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->textEdited(text);
  }
};

class RfidFixture : public JobFixture, public Controls {
 protected:
  std::vector<std::string> Writes() const { return script->Writes(); }
  // Switches the connection to Ethernet (the fake TCP peer).
  void UseEthernet() {
    printer.ConnectEthernet();
    printer.clock.sleeps.clear();
  }
  std::vector<std::string> TcpSends() const {
    std::vector<std::string> out;
    for (const auto& c : printer.tcp.script.connections)
      for (const auto& [time, bytes] : c.sends) out.push_back(bytes);
    return out;
  }
  std::vector<QString> Texts() const { return services.messages.Texts(); }
  void ExpectMessages(const std::vector<std::pair<QString, QString>>& expected) {
    std::vector<std::pair<QString, QString>> got;
    for (const auto& m : services.messages.messages) got.emplace_back(m.text, m.title);
    EXPECT_EQ(got, expected);
  }

  ui::RecordingServices services;
};

// The tester's command text, for builder loops.
class TextHost : public ui::CommandTextHost {
 public:
  std::string TakeCommandText() override { return text; }
  void ShowCommandText(const std::string& t) override { text = t; }
  const CodePage& TextCodePage() const override { return *page; }
  std::string text;
  const CodePage* page = &DefaultTextCodePage();
};

}  // namespace tagwright::test
