#pragma once
// A job below the windows on a fake serial printer: the port, the device's
// script (cleared of the connect), and the notices the job gives.
#include <gtest/gtest.h>

#include <memory>

#include "doubles/fake_platform.h"
#include "port/notices.h"

namespace tagwright::test {

class JobFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    script = printer.ConnectSerial();
    script->events.clear();
    printer.clock.sleeps.clear();
  }
  PrinterPort& port() { return *printer.port; }

  FakePrinter printer;
  std::shared_ptr<DeviceScript> script;
  RecordedNotices notices;
};

}  // namespace tagwright::test
