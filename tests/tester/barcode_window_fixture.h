#pragma once
// A connected fake printer and the recording services, for window tests
// that press buttons and check what reached the printer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "support/window_driver.h"
#include "ui/widgets.h"

namespace tagwright {

class WindowTest : public ::testing::Test, public test::WindowDriver {
 protected:
  test::FakePrinter printer;
  std::shared_ptr<test::DeviceScript> device = printer.ConnectSerial();
  ui::RecordingServices services;
  PrinterPort& port = *printer.port;
};

}  // namespace tagwright
