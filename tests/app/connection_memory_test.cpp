// The connection a run remembers, read back by the next one. The test
// program runs with a configuration folder of its own (qt_test_main).
#include "app/connection_memory.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "app/command_line.h"
#include "app/main_window.h"
#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "ui/stored_settings.h"
#include "ui/widgets.h"

namespace tagwright {
namespace {

// A field added to MainWindowPreset has to be added here too, or a difference in it goes
// unnoticed. The tests write EXPECT_TRUE(a == b) because the templates of gtest, looking in
// tagwright by argument type, do not find an operator in this unnamed namespace.
bool operator==(const MainWindowPreset& a, const MainWindowPreset& b) {
  return a.interfaceChoice == b.interfaceChoice && a.comIndex == b.comIndex && a.lptIndex == b.lptIndex &&
         a.baudIndex == b.baudIndex && a.dataBitsIndex == b.dataBitsIndex && a.parityIndex == b.parityIndex &&
         a.stopBitsIndex == b.stopBitsIndex && a.address == b.address && a.tcpPort == b.tcpPort;
}

class ConnectionMemoryTest : public ::testing::Test {
 protected:
  // The stored file outlives a test, so it is emptied before and after each one; otherwise the
  // result would depend on the order of the tests.
  ConnectionMemoryTest() { ui::OpenStoredSettings()->clear(); }
  ~ConnectionMemoryTest() override {
    ui::OpenStoredSettings()->clear();
    // The switch stays as a test left it, so it is turned back for the next one.
    ui::SetStoredValuesIgnored(false);
  }
};

// Interface, COM port, baud rate, address and TCP port all differ from the defaults, so one that
// was not stored or not read back cannot pass by chance.
MainWindowPreset Sample() {
  MainWindowPreset p;
  p.interfaceChoice = 3;
  p.comIndex = 9;
  p.lptIndex = 2;
  p.baudIndex = 1;
  p.dataBitsIndex = 0;
  p.parityIndex = 2;
  p.stopBitsIndex = 2;
  p.address = "::1";
  p.tcpPort = 9101;
  return p;
}

TEST_F(ConnectionMemoryTest, AFirstStartGivesTheDefaultsAndAStoredConnectionComesBack) {
  EXPECT_TRUE(StoredConnection() == MainWindowPreset{});
  StoreConnection(Sample());
  EXPECT_TRUE(StoredConnection() == Sample());
  // The file lies in the configuration folder, under the program's name.
  EXPECT_TRUE(ui::OpenStoredSettings()->fileName().endsWith("/tagwright/tagwright.conf"));
  ui::SetStoredValuesIgnored(true);
  EXPECT_TRUE(StoredConnection() == MainWindowPreset{});
}

TEST_F(ConnectionMemoryTest, ValuesThatAreNoEntryOfTheWindowFallBackOneByOne) {
  StoreConnection(Sample());
  auto settings = ui::OpenStoredSettings();
  // Each value is judged by itself: five are replaced by their defaults, while the LPT port, data
  // bits, parity and stop bits of Sample() stay.
  settings->setValue("connection/interface", "carrier pigeon");
  settings->setValue("connection/comPort", "COM11:");
  settings->setValue("connection/baudRate", "300");
  settings->setValue("connection/tcpPort", 70000);
  settings->setValue("connection/address", "");
  // QSettings may hold changes back; this puts them into the file before StoredConnection reads.
  settings->sync();
  MainWindowPreset expected = Sample();
  expected.interfaceChoice = 0;
  expected.comIndex = 0;
  expected.baudIndex = 4;
  expected.tcpPort = 9100;
  expected.address = "192.168.100.185";
  EXPECT_TRUE(StoredConnection() == expected);
}

TEST_F(ConnectionMemoryTest, TheCommandLineGoesOverTheStoredConnectionAndDefaultsIgnoreIt) {
  StoreConnection(Sample());
  // The stored connection gives 3, 1 and 9101. --serial changes only the interface, so baud index
  // 1 and port 9101 remain. --defaults starts from 0, 4 and 9100 instead, and --baud 9600 still
  // goes on top, which gives 0, 0 and 9100.
  struct Case {
    std::vector<std::string> args;
    int interfaceChoice, baudIndex, tcpPort;
  } cases[] = {
      {{}, 3, 1, 9101},
      {{"--serial", "COM2:"}, 0, 1, 9101},
      {{"--ethernet", "127.0.0.1:9200"}, 3, 1, 9200},
      {{"--defaults"}, 0, 4, 9100},
      {{"--defaults", "--baud", "9600"}, 0, 0, 9100},
  };
  for (const Case& c : cases) {
    std::vector<std::string> all{"tagwright"};
    all.insert(all.end(), c.args.begin(), c.args.end());
    CommandLineOptions options;
    QString error;
    // StoredConnection is passed as a function, not as its result, so the parser decides whether
    // to use it.
    ASSERT_TRUE(ParseCommandLine(all, options, error, StoredConnection)) << error.toStdString();
    EXPECT_EQ(options.preset.interfaceChoice, c.interfaceChoice) << all.size();
    EXPECT_EQ(options.preset.baudIndex, c.baudIndex) << all.size();
    EXPECT_EQ(options.preset.tcpPort, c.tcpPort) << all.size();
    EXPECT_EQ(options.useDefaults, !c.args.empty() && c.args[0] == "--defaults");
  }
}

TEST_F(ConnectionMemoryTest, OnlyAConnectThatOpenedIsHandedOnAndTheWindowOpensPresetToIt) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  std::vector<MainWindowPreset> opened;
  {
    MainWindow window(*printer.port, ToolWindowTable{});
    window.SetOpenedHandler([&](const MainWindowPreset& p) { opened.push_back(p); });
    auto* connect = qobject_cast<QPushButton*>(ui::FindControl(window, "Connect"));
    // A new window stands at COM port index 0, so COM1: is the port the first click tries.
    printer.devices.Script("COM1:")->cts = false;  // refused
    connect->click();
    EXPECT_TRUE(opened.empty());
    printer.devices.Script("COM3:");
    // Index 2 is COM3:, the device scripted just above.
    qobject_cast<QComboBox*>(ui::FindControl(window, "COM Port"))->setCurrentIndex(2);
    qobject_cast<QComboBox*>(ui::FindControl(window, "Baud Rate"))->setCurrentIndex(0);
    connect->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].interfaceChoice, 0);
    EXPECT_EQ(opened[0].comIndex, 2);
    EXPECT_EQ(opened[0].baudIndex, 0);
  }
  // The first window is already destroyed, so only the reported preset carries the choices over.
  MainWindow again(*printer.port, ToolWindowTable{}, nullptr, {}, opened[0]);
  EXPECT_EQ(qobject_cast<QComboBox*>(ui::FindControl(again, "COM Port"))->currentText(), "COM3:");
  EXPECT_EQ(qobject_cast<QComboBox*>(ui::FindControl(again, "Baud Rate"))->currentText(), "9600");
  EXPECT_TRUE(again.CurrentConnection() == opened[0]);
}

}  // namespace
}  // namespace tagwright
