#pragma once
// A calibration or status window on a fake printer of any connection kind,
// with the recording services. The port's clock is the fake clock seen
// through a probe that notes, for every pause, whether the wait cursor was
// up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"

namespace tagwright::test {

class CursorProbeClock : public Clock {
 public:
  explicit CursorProbeClock(FakeClock& inner) : inner_(inner) {}
  void SleepMs(int ms) override {
    const QCursor* cursor = QApplication::overrideCursor();
    sleeps.push_back(ms);
    busy.push_back(cursor && cursor->shape() == Qt::WaitCursor);
    inner_.SleepMs(ms);
  }
  int64_t NowMs() override { return inner_.NowMs(); }
  int64_t Slept() const {
    int64_t total = 0;
    for (int ms : sleeps) total += ms;
    return total;
  }
  std::vector<int> sleeps;
  std::vector<bool> busy;  // the wait cursor was up during that sleep

 private:
  FakeClock& inner_;
};

class CalibrationFixture : public ::testing::Test {
 protected:
  CalibrationFixture() {
    printer.platform.clock = &probe;
    printer.port = std::make_unique<PrinterPort>(printer.platform, printer.alerts);
  }
  void SetUp() override { Connect(PortKind::Serial); }

  // Connects anew on the given kind; the device script (none for Ethernet)
  // starts empty.
  void Connect(PortKind kind) {
    printer.port->Close();
    script = printer.Connect(kind);
    if (!script) script = std::make_shared<DeviceScript>();
    ASSERT_EQ(port().GetKind(), kind);
    script->events.clear();
    printer.tcp.script.connections.clear();
    probe.sleeps.clear();
    probe.busy.clear();
  }
  PrinterPort& port() { return *printer.port; }
  // Everything written, on a device or over TCP.
  std::vector<std::string> Writes() const {
    if (printer.port->GetKind() != PortKind::Ethernet) return script->Writes();
    std::vector<std::string> out;
    for (const auto& c : printer.tcp.script.connections)
      for (const auto& [time, bytes] : c.sends) out.push_back(bytes);
    return out;
  }
  std::vector<long> ReadMaxima() const {
    std::vector<long> out;
    for (const DeviceEvent& e : script->events)
      if (e.kind == DeviceEvent::Read) out.push_back(e.maximum);
    return out;
  }
  std::vector<QString> Texts() const { return services.messages.Texts(); }
  // The one message shown, as a plain application box.
  void ExpectOnlyPlainMessage(const QString& text) {
    ASSERT_EQ(services.messages.messages.size(), 1u) << (Texts().empty() ? "" : Texts().front().toStdString());
    EXPECT_EQ(services.messages.Last().text, text);
    EXPECT_EQ(services.messages.Last().title, ui::APPLICATION_NAME);
    EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::None);
  }

  FakePrinter printer;
  CursorProbeClock probe{printer.clock};
  std::shared_ptr<DeviceScript> script;
  ui::RecordingServices services;
};

}  // namespace tagwright::test
