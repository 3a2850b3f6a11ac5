/*
 * Drives the main window through its named controls, with the printer, the spooler guard and the
 * message boxes replaced by doubles. A test arranges what the fake devices will do, clicks a
 * control, then reads what reached the doubles: connections, device settings, guard calls,
 * recorded boxes and which controls are enabled. The arrangement has to come before the Connect
 * click, because that click opens the port. Most tests share a fixture that builds one window;
 * those needing a preset, a device lookup or a changed system build their own from the same
 * doubles.
 */
#include "app/main_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <functional>
#include <map>
#include <set>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "version.h"

namespace tagwright {
namespace {

// Both calls go into one list, so a test can check their order as well as their number: "guard
// COM3:" followed by "restore" means the spooler was held and then given back.
struct RecordingGuard : SpoolerGuard {
  void Guard(const std::string& name) override { calls.push_back("guard " + name); }
  void Restore() override { calls.push_back("restore"); }
  std::vector<std::string> calls;
};

class MainWindowTest : public ::testing::Test {
 protected:
  // Three of the seven tool buttons get an entry, and each entry only notes a word in opened_
  // instead of opening a window. The window is built last because it takes the port, the filled
  // table and the guard.
  MainWindowTest() {
    tools_["KAVO Tester"] = [this](QWidget*) { opened_.push_back("tester"); };
    tools_[CALIBRATION_TOOL] = [this](QWidget*) { opened_.push_back("calibration"); };
    tools_["User Setting Manager"] = [this](QWidget*) { opened_.push_back("user"); };
    window_ = std::make_unique<MainWindow>(*printer_.port, tools_, &guard_);
  }
  template <typename T = QWidget>
  T* Control(const QString& name) {
    // An unknown name and a control of another type both end as null here. EXPECT is used because
    // the ASSERT macros cannot return from a function that has a return value.
    auto* w = qobject_cast<T*>(ui::FindControl(*window_, name));
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // click() acts as a user's press and emits clicked, which setChecked would not do.
  void Choose(const QString& radio) { Control<QRadioButton>(radio)->click(); }
  bool Enabled(const QString& name) { return Control(name)->isEnabled(); }

  ui::RecordingServices services_;
  test::FakePrinter printer_;
  RecordingGuard guard_;
  ToolWindowTable tools_;
  std::vector<std::string> opened_;
  // Declared last, so it is destroyed first, while the guard, the port and the message recorder
  // are still alive. That matters because destroying the window calls the guard's Restore.
  std::unique_ptr<MainWindow> window_;
};

const QStringList TOOLS = {"User Setting Manager", "Calibration Setting Manager",
                           "PCX File Downloader",  "File Transfer Manager",
                           "Set Configuration",    "Write/Read",
                           "KAVO Tester"};

TEST_F(MainWindowTest, OpensWithTheDefaults) {
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Tagwright  (Version %1)").arg(PROGRAM_VERSION));
  EXPECT_TRUE(Control<QRadioButton>("Serial")->isChecked());
  EXPECT_EQ(Control<QComboBox>("COM Port")->currentText(), "COM1:");
  EXPECT_EQ(Control<QComboBox>("COM Port")->count(), 10);
  EXPECT_EQ(Control<QComboBox>("LPT Port")->currentText(), "LPT1:");
  EXPECT_EQ(Control<QComboBox>("Baud Rate")->currentText(), "115200");
  EXPECT_EQ(Control<QComboBox>("Data Bits")->currentText(), "8");
  EXPECT_EQ(Control<QComboBox>("Parity")->currentText(), "None");
  EXPECT_EQ(Control<QComboBox>("Stop Bits")->currentText(), "1");
  EXPECT_EQ(Control<QLineEdit>("Port")->text(), "9100");
  EXPECT_EQ(Control<QLineEdit>("IP")->text(), "192.168.100.185");
  EXPECT_FALSE(Enabled("Disconnect"));
  EXPECT_FALSE(Enabled("LPT Port"));
  // Serial is the choice at the start, so the settings of the other interfaces are off although
  // they already hold their default values.
  EXPECT_FALSE(Enabled("Port"));
  EXPECT_TRUE(Enabled("Connect"));
  for (const QString& tool : TOOLS) EXPECT_FALSE(Enabled(tool)) << tool.toStdString();
  // The title bar offers no close button; the Exit button is the way out, as the Escape and Exit
  // test shows.
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindowTest, RadioButtonsEnableTheirSettings) {
  const QStringList serialLists = {"COM Port", "Baud Rate", "Data Bits", "Parity", "Stop Bits"};
  // Serial comes last because the window opens with it chosen. Clicking it first would change
  // nothing, while here it has to turn its lists back on after Ethernet turned them off.
  struct Case {
    QString radio;
    bool serial, lpt, ethernet;
  } cases[] = {{"Parallel", false, true, false},
               {"USB", false, false, false},
               {"Ethernet", false, false, true},
               {"Serial", true, false, false}};
  for (const Case& c : cases) {
    Choose(c.radio);
    for (const QString& list : serialLists) EXPECT_EQ(Enabled(list), c.serial) << c.radio.toStdString();
    EXPECT_EQ(Enabled("LPT Port"), c.lpt) << c.radio.toStdString();
    EXPECT_EQ(Enabled("Port"), c.ethernet) << c.radio.toStdString();
    EXPECT_EQ(Control<QLineEdit>("IP")->isEnabled(), c.ethernet);
  }
  // Choosing an interface only changes the controls. No socket is opened and no box is shown
  // before Connect.
  EXPECT_TRUE(printer_.tcp.script.connections.empty());
  EXPECT_TRUE(services_.messages.messages.empty());
}

TEST_F(MainWindowTest, ConnectWithTheEthernetDefaultsTargetsTheDefaultPrinter) {
  Choose("Ethernet");
  Control<QPushButton>("Connect")->click();
  // The socket layer is a double: the target is checked, nothing connects.
  ASSERT_EQ(printer_.tcp.script.connections.size(), 1u);
  EXPECT_EQ(printer_.tcp.script.connections[0].address, "192.168.100.185");
  EXPECT_EQ(printer_.tcp.script.connections[0].port, 9100);
  ASSERT_EQ(services_.messages.messages.size(), 1u);
  EXPECT_EQ(services_.messages.Last().text, "Success open port.");
  EXPECT_EQ(services_.messages.Last().title, "Information");
  // An Ethernet connection leaves the spooler alone, so the guard is never called, unlike in the
  // serial test below.
  EXPECT_TRUE(guard_.calls.empty());
  EXPECT_TRUE(window_->IsConnected());
  for (const QString& tool : TOOLS) EXPECT_TRUE(Enabled(tool));
  for (const char* off : {"Serial", "Parallel", "USB", "Ethernet", "Connect", "COM Port", "LPT Port"})
    EXPECT_FALSE(Enabled(off)) << off;
  EXPECT_TRUE(Enabled("Port"));  // stays editable; used at the next Connect

  // The button is enabled and has an entry in the table, yet the window answers with a box before
  // reaching that entry. This is why opened_ stays empty.
  Control<QPushButton>("Calibration Setting Manager")->click();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(services_.messages.Last().text, "Calibration is not supported on Ethernet connection.");
  EXPECT_EQ(services_.messages.Last().title, "Tagwright");
  EXPECT_EQ(services_.messages.Last().icon, ui::MessageIcon::None);

  Control<QPushButton>("KAVO Tester")->click();
  EXPECT_EQ(opened_, std::vector<std::string>{"tester"});

  Control<QPushButton>("Disconnect")->click();
  EXPECT_TRUE(printer_.tcp.script.connections[0].closed);
  EXPECT_FALSE(window_->IsConnected());
  EXPECT_TRUE(Enabled("Connect"));
  EXPECT_FALSE(Enabled("Disconnect"));
  // The two boxes are the success message and the calibration refusal.
  EXPECT_EQ(services_.messages.messages.size(), 2u);  // Disconnect says nothing
}

TEST_F(MainWindowTest, SerialConnectGuardsTheSpoolerAndPassesTheListSettings) {
  // The script is fetched before Connect and kept, so the settings the port applied to COM3: can
  // be read from it afterwards.
  auto script = printer_.devices.Script("COM3:");
  // The indexes count from zero: 2 is COM3:, baud index 1 is 19200, data bits index 0 is 7, parity
  // index 2 is Even and stop bits index 2 is Two. None of them is the default, so a setting that
  // was not passed on would show.
  Control<QComboBox>("COM Port")->setCurrentIndex(2);
  Control<QComboBox>("Baud Rate")->setCurrentIndex(1);
  Control<QComboBox>("Data Bits")->setCurrentIndex(0);
  Control<QComboBox>("Parity")->setCurrentIndex(2);
  Control<QComboBox>("Stop Bits")->setCurrentIndex(2);
  Control<QPushButton>("Connect")->click();
  EXPECT_EQ(guard_.calls, std::vector<std::string>{"guard COM3:"});
  EXPECT_EQ(script->lastSettings.baudRate, 19200);
  EXPECT_EQ(script->lastSettings.dataBits, 7);
  EXPECT_EQ(script->lastSettings.parity, Parity::Even);
  EXPECT_EQ(script->lastSettings.stopBits, StopBits::Two);
  EXPECT_TRUE(window_->IsConnected());
  Control<QPushButton>("Calibration Setting Manager")->click();
  // The same button that is refused on Ethernet reaches its table entry on a serial connection.
  EXPECT_EQ(opened_, std::vector<std::string>{"calibration"});
  Control<QPushButton>("Disconnect")->click();
  EXPECT_EQ(guard_.calls, (std::vector<std::string>{"guard COM3:", "restore"}));
  EXPECT_FALSE(printer_.port->HasHandle());
  // Disconnect brings back the controls of the interface still chosen, so the COM list returns and
  // the LPT list stays off.
  EXPECT_TRUE(Enabled("COM Port"));
  EXPECT_FALSE(Enabled("LPT Port"));
}

TEST_F(MainWindowTest, ConnectedAndDisconnectedStatesOfEachInterface) {
  // Connect over USB looks for a supported printer among these interfaces. Without this entry the
  // USB round would stop at its IsConnected assertion.
  printer_.usb.interfaces = {{"vid_f1b7&pid_0102", "sys", "/dev/usb/lp0"}};
  const QStringList serialLists = {"COM Port", "Baud Rate", "Data Bits", "Parity", "Stop Bits"};
  // Port is left out because its state depends on the interface: it stays editable on Ethernet and
  // is off on the others. The networkFields column covers it.
  const QStringList offWhileConnected = {"LPT Port", "COM Port", "Baud Rate", "Data Bits", "Parity", "Stop Bits",
                                         "Serial",   "Parallel", "USB",       "Ethernet",  "Connect"};
  struct Case {
    QString radio;
    bool serialAfter, lptAfter, networkFields;  // lists after Disconnect; IP and Port throughout
  } cases[] = {{"Serial", true, false, false},
               {"Parallel", false, true, false},
               {"USB", false, false, false},
               {"Ethernet", false, false, true}};  // Ethernet leaves the lists as Connect left them
  // One window goes through all the rounds, so each interface starts from the state the previous
  // Disconnect left. This also checks that a window can be connected again over a different
  // interface.
  for (const Case& c : cases) {
    const std::string what = c.radio.toStdString();
    Choose(c.radio);
    Control<QPushButton>("Connect")->click();
    ASSERT_TRUE(window_->IsConnected()) << what;
    for (const QString& off : offWhileConnected) EXPECT_FALSE(Enabled(off)) << what << " " << off.toStdString();
    for (const QString& tool : TOOLS) EXPECT_TRUE(Enabled(tool)) << what << " " << tool.toStdString();
    EXPECT_TRUE(Enabled("Disconnect")) << what;
    EXPECT_EQ(Enabled("Port"), c.networkFields) << what;

    Control<QPushButton>("Disconnect")->click();
    ASSERT_FALSE(window_->IsConnected()) << what;
    for (const QString& list : serialLists)
      EXPECT_EQ(Enabled(list), c.serialAfter) << what << " " << list.toStdString();
    EXPECT_EQ(Enabled("LPT Port"), c.lptAfter) << what;
    for (const char* on : {"Serial", "Parallel", "USB", "Ethernet", "Connect"})
      EXPECT_TRUE(Enabled(on)) << what << " " << on;
    for (const QString& tool : TOOLS) EXPECT_FALSE(Enabled(tool)) << what << " " << tool.toStdString();
    EXPECT_FALSE(Enabled("Disconnect")) << what;
    EXPECT_EQ(Enabled("Port"), c.networkFields) << what;
    EXPECT_EQ(Control<QLineEdit>("IP")->isEnabled(), c.networkFields) << what;
  }
  EXPECT_EQ(services_.messages.messages.size(), 4u);  // one success box each; Disconnect says nothing
}

TEST_F(MainWindowTest, FailedConnectWarnsAndStaysDisconnected) {
  // The device exists, but with cts false the connect fails, so this covers a failure other than a
  // missing device.
  printer_.devices.Script("COM1:")->cts = false;
  std::vector<std::string> callsAtTheBox;
  // Copies the guard's calls at the moment the box appears. Looking only after the click could not
  // tell a restore made before the box from one made after it.
  services_.messages.onShow = [&](const ui::RecordedMessage&) { callsAtTheBox = guard_.calls; };
  Control<QPushButton>("Connect")->click();
  ASSERT_EQ(services_.messages.messages.size(), 1u);
  EXPECT_EQ(services_.messages.Last().text, "Cannot open port!\n\nPlease check printer and cable.");
  EXPECT_EQ(services_.messages.Last().title, "Warning");
  EXPECT_FALSE(window_->IsConnected());
  EXPECT_TRUE(Enabled("Connect"));
  // The queues are given back before the box, not at a later Disconnect.
  EXPECT_EQ(callsAtTheBox, (std::vector<std::string>{"guard COM1:", "restore"}));
  // Nothing was added after the box, so the failed connect restored the spooler exactly once.
  EXPECT_EQ(guard_.calls, callsAtTheBox);
}

// A refused Connect keeps its box and says why under it, for each kind of
// refusal the connection can tell apart.
TEST_F(MainWindowTest, RefusedConnectGivesTheReasonUnderTheBox) {
  // The arrange step sets up one failure on the doubles, and reasonPart is the piece of the detail
  // text that only this kind of failure should produce.
  struct Case {
    const char* name;
    const char* radio;
    std::function<void()> arrange;
    std::string reasonPart;
  };
  const std::vector<Case> cases = {
      {"permission", "Serial",
       [this] {
         // The missing list makes the open fail, and the failures entry supplies the reason: the
         // device node, the errno, the group that owns the node and the processes holding it.
         printer_.devices.missing = {"COM1:"};
         printer_.devices.failures["COM1:"] = {"/dev/ttyUSB0", EACCES, "dialout", {}};
       },
       "Permission denied on /dev/ttyUSB0, which belongs to the group \"dialout\""},
      {"busy", "Parallel",
       [this] {
         printer_.devices.missing = {"LPT1:"};
         // The holder is given as process number and name, and comes back in the text as "cupsd
         // (process 77)".
         printer_.devices.failures["LPT1:"] = {"/dev/lp0", EBUSY, "lp", {{77, "cupsd"}}};
       },
       "cupsd (process 77)"},
      {"no device", "Serial",
       [this] {
         printer_.devices.missing = {"COM1:"};
         printer_.devices.failures["COM1:"] = {"/dev/ttyUSB0", ENOENT, {}, {}};
       },
       "nothing is plugged in"},
      {"no supported USB printer", "USB",
       [this] {
         // A USB interface is present but its id is not a supported one. The detail names what was
         // found, turning vid_04b8&pid_0202 into 04b8:0202.
         printer_.usb.interfaces = {{"vid_04b8&pid_0202", "sys", "/dev/usb/lp0"}};
       },
       "04b8:0202 at /dev/usb/lp0"},
      {"refused connection", "Ethernet",
       [this] {
         printer_.tcp.script.connectResult = ConnectResult::Refused;
         printer_.tcp.script.connectError = ECONNREFUSED;
       },
       "refused the connection on port 9100"},
      {"no answer", "Ethernet",
       [this] {
         printer_.tcp.script.connectResult = ConnectResult::TimedOut;
         printer_.tcp.script.connectError = ETIMEDOUT;
       },
       "No answer from 192.168.100.185 port 9100 within 5 s"},
      {"no route", "Ethernet",
       [this] {
         // The result is Refused, as in the refused connection case, and only the errno differs.
         // ECONNREFUSED gives the text about the port, ENETUNREACH the one about the route, so the
         // errno has to travel along with the result.
         printer_.tcp.script.connectResult = ConnectResult::Refused;
         printer_.tcp.script.connectError = ENETUNREACH;
       },
       "There is no route to 192.168.100.185"},
  };
  // The cases share one window and one set of doubles, so the failures of the previous case are
  // taken back first. Clearing the messages ensures that the box examined below comes from this
  // Connect.
  for (const Case& c : cases) {
    printer_.devices.missing.clear();
    printer_.devices.failures.clear();
    printer_.usb.interfaces.clear();
    printer_.tcp.script.connectResult = ConnectResult::Connected;
    services_.messages.Clear();
    c.arrange();
    Choose(c.radio);
    Control<QPushButton>("Connect")->click();
    ASSERT_FALSE(services_.messages.messages.empty()) << c.name;
    const ui::RecordedMessage& box = services_.messages.Last();
    EXPECT_EQ(box.text, "Cannot open port!\n\nPlease check printer and cable.") << c.name;
    EXPECT_EQ(box.title, "Warning") << c.name;
    EXPECT_EQ(box.icon, ui::MessageIcon::Exclamation) << c.name;
    EXPECT_THAT(box.detail.toStdString(), ::testing::HasSubstr(c.reasonPart)) << c.name;
    EXPECT_FALSE(window_->IsConnected()) << c.name;
  }
}

TEST_F(MainWindowTest, UsbConnectClosesAtOnceAndDisconnectClosesNothing) {
  printer_.usb.interfaces = {{"vid_f1b7&pid_0102", "sys", "/dev/usb/lp0"}};
  // Over USB the script is keyed by the device path of the interface found, not by a port name
  // such as COM1:.
  auto script = printer_.devices.Script("/dev/usb/lp0");
  Choose("USB");
  Control<QPushButton>("Connect")->click();
  EXPECT_TRUE(window_->IsConnected());
  // Connect opens the device and closes it again at once, yet the window counts as connected.
  // Disconnect therefore has nothing to close, and the number of closes stays at one.
  EXPECT_EQ(script->opens, 1);
  EXPECT_EQ(script->closes, 1);
  Control<QPushButton>("Disconnect")->click();
  EXPECT_EQ(script->closes, 1);
  EXPECT_TRUE(script->events.size() == 1);  // only the close: nothing was sent
  // USB uses none of these lists, so they stay off after Disconnect too.
  for (const char* list : {"COM Port", "LPT Port", "Baud Rate"}) EXPECT_FALSE(Enabled(list));
}

TEST_F(MainWindowTest, PortTextThatIsNotANumberIsPromptedAndThePreviousValueUsed) {
  Choose("Ethernet");
  Control<QLineEdit>("Port")->setText("91x0");
  Control<QPushButton>("Connect")->click();
  // The prompt about the number does not stop the connect. It is the first box, and the result of
  // Connect follows, made with the earlier value 9100.
  ASSERT_GE(services_.messages.messages.size(), 2u);
  EXPECT_EQ(services_.messages.messages[0].text, "Please enter an integer.");
  ASSERT_EQ(printer_.tcp.script.connections.size(), 1u);
  EXPECT_EQ(printer_.tcp.script.connections[0].port, 9100);
}

TEST_F(MainWindowTest, EscapeDoesNothingAndExitCloses) {
  // The window has to be shown first, otherwise the visibility checks would say nothing about
  // closing.
  window_->show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &escape);
  EXPECT_TRUE(window_->isVisible());
  // A close request, such as one from the window manager, is ignored just as Escape is.
  window_->close();
  EXPECT_TRUE(window_->isVisible());

  // Serial is chosen, so the Port field is disabled, but Exit still checks its text and refuses to
  // close while it is not a number.
  Control<QLineEdit>("Port")->setText("bad");
  Control<QPushButton>("Exit")->click();
  EXPECT_TRUE(window_->isVisible());  // the number prompt keeps it open
  Control<QLineEdit>("Port")->setText("9100");
  Control<QPushButton>("Exit")->click();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, EnterIsExitUnlessTheFocusIsOnAnotherButton) {
  window_->show();
  // Keyboard focus goes to widgets of the active window, so the window is made active before
  // setFocus is used.
  QApplication::setActiveWindow(window_.get());
  auto enter = [](QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  };
  auto* port = Control<QLineEdit>("Port");
  Choose("Ethernet");

  Control<QPushButton>("Connect")->setFocus();
  enter(Control<QPushButton>("Connect"));
  EXPECT_TRUE(window_->isVisible());  // the focused button is pressed, not Exit
  EXPECT_TRUE(window_->IsConnected());

  // Connect is disabled once the connection is open, so the focus moves to the Port field, which
  // stays editable on Ethernet. From there Enter means Exit.
  port->setFocus();
  port->setText("bad");
  enter(port);
  EXPECT_TRUE(window_->isVisible());  // the number prompt keeps it open
  EXPECT_EQ(services_.messages.Last().text, "Please enter an integer.");
  port->setText("9100");
  // With a valid number Enter closes the window although it is still connected.
  enter(port);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, ClosingTheWindowRestoresTheSpoolerWhateverTheState) {
  Control<QPushButton>("Connect")->click();
  // Destroys the window while connected, without Disconnect. The guard belongs to the fixture and
  // outlives it, so its list can still be read.
  window_.reset();
  EXPECT_EQ(guard_.calls, (std::vector<std::string>{"guard COM1:", "restore"}));
}

// After Connect one line says what the window is connected to, as text
// that assistive technology reads; the IP field takes IPv6 numbers and
// host names.
TEST(MainWindowConnectedLine, SaysWhatConnectOpened) {
  // The set step changes the controls after the radio button is clicked, and line is the exact
  // text expected once connected.
  struct Case {
    const char* radio;
    std::function<void(MainWindow&)> set;
    const char* line;
    const char* address;  // what the socket was asked for; "" when not Ethernet
  } cases[] = {
      {"Serial", [](MainWindow&) {}, "COM1: /dev/ttyUSB0, 115200 8N1", ""},
      {"Serial",
       [](MainWindow& w) {
         // Indexes 0, 0, 2 and 2 stand for 9600, 7, Even and 2, which the line shortens to "9600
         // 7E2".
         qobject_cast<QComboBox*>(ui::FindControl(w, "Baud Rate"))->setCurrentIndex(0);
         qobject_cast<QComboBox*>(ui::FindControl(w, "Data Bits"))->setCurrentIndex(0);
         qobject_cast<QComboBox*>(ui::FindControl(w, "Parity"))->setCurrentIndex(2);
         qobject_cast<QComboBox*>(ui::FindControl(w, "Stop Bits"))->setCurrentIndex(2);
       },
       "COM1: /dev/ttyUSB0, 9600 7E2", ""},
      {"Serial",
       [](MainWindow& w) {
         // COM2: has no device in the lookup, so the line goes straight from the port name to the
         // settings with no path between them.
         qobject_cast<QComboBox*>(ui::FindControl(w, "COM Port"))->setCurrentIndex(1);  // mapped to nothing
         qobject_cast<QComboBox*>(ui::FindControl(w, "Parity"))->setCurrentIndex(1);
       },
       "COM2:, 115200 8O1", ""},
      {"Ethernet", [](MainWindow&) {}, "192.168.100.185:9100", "192.168.100.185"},
      {"Ethernet",
       [](MainWindow& w) {
         qobject_cast<QLineEdit*>(ui::FindControl(w, "IP"))->setText("127.0.0.1");
         qobject_cast<QLineEdit*>(ui::FindControl(w, "Port"))->setText("9101");
       },
       "127.0.0.1:9101", "127.0.0.1"},
      {"Ethernet", [](MainWindow& w) { qobject_cast<QLineEdit*>(ui::FindControl(w, "IP"))->setText(" [::1] "); },
       "[::1]:9100", "::1"},
      {"Ethernet", [](MainWindow& w) { qobject_cast<QLineEdit*>(ui::FindControl(w, "IP"))->setText("localhost"); },
       "localhost:9100", "localhost"},
  };
  for (const Case& c : cases) {
    ui::RecordingServices services;
    test::FakePrinter printer;
    // Gives the fake a COM2: device to open, for the case that selects the second entry.
    printer.devices.Script("COM2:");
    MainWindow window(*printer.port, {}, nullptr, [](const std::string& name) {
      return name == "COM1:" ? std::string("/dev/ttyUSB0") : std::string();
    });
    auto* line = ui::FindControl(window, "Connected to");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(window.ConnectedTo(), "Not connected");
    qobject_cast<QRadioButton*>(ui::FindControl(window, c.radio))->click();
    c.set(window);
    qobject_cast<QPushButton*>(ui::FindControl(window, "Connect"))->click();
    ASSERT_TRUE(window.IsConnected()) << c.line;
    EXPECT_EQ(window.ConnectedTo(), c.line);
    // Read through the accessibility interface, as a screen reader would, so the line has to be
    // exposed as the control's value and not just painted.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Value), c.line);
    if (*c.address) {
      ASSERT_EQ(printer.tcp.script.connections.size(), 1u);
      EXPECT_EQ(printer.tcp.script.connections[0].address, c.address);
    }
    qobject_cast<QPushButton*>(ui::FindControl(window, "Disconnect"))->click();
    EXPECT_EQ(window.ConnectedTo(), "Not connected");
  }
}

// Tab enters the interface group at the chosen button; assistive
// technology's action on a button changes the controls as a click does.
TEST(MainWindowInterfaceGroup, TabReachesTheChosenButtonAndActionsActAsClicks) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  MainWindowPreset preset;
  // Choice 3 starts the window on Ethernet, so the first Tab check tests a button chosen by the
  // preset, not by a click.
  preset.interfaceChoice = 3;
  MainWindow window(*printer.port, {}, nullptr, {}, preset);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto radio = [&](const char* name) { return qobject_cast<QRadioButton*>(ui::FindControl(window, name)); };
  auto* exit = qobject_cast<QPushButton*>(ui::FindControl(window, "Exit"));
  // Starts from Exit each time, so one Tab press steps into the interface group. The widget it
  // lands on shows which radio button is the group's tab stop.
  auto tabFromExit = [&] {
    exit->setFocus();
    QTest::keyClick(exit, Qt::Key_Tab);
    return QApplication::focusWidget();
  };
  EXPECT_EQ(tabFromExit(), radio("Ethernet"));

  struct Case {
    const char* radio;
    const char* on;   // a control the choice enables
    const char* off;  // one it disables
  } cases[] = {{"Serial", "COM Port", "IP"}, {"Parallel", "LPT Port", "Baud Rate"}, {"Ethernet", "Port", "COM Port"}};
  // The window opens on Ethernet, so that case comes last, where it is a real change from
  // Parallel.
  for (const Case& c : cases) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(radio(c.radio));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    const QStringList actions = a->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty()) << c.radio;
    // Runs the first action the button offers, whatever its name. The controls have to follow as
    // they do after a click, and the tab stop moves to the new choice.
    a->actionInterface()->doAction(actions.first());
    EXPECT_TRUE(radio(c.radio)->isChecked()) << c.radio;
    EXPECT_TRUE(ui::FindControl(window, c.on)->isEnabled()) << c.radio;
    EXPECT_FALSE(ui::FindControl(window, c.off)->isEnabled()) << c.radio;
    EXPECT_EQ(tabFromExit(), radio(c.radio)) << c.radio;
  }
  EXPECT_TRUE(services.messages.messages.empty());
}

// The COM and LPT entries show the device behind each name and what the
// system calls it, mark the names with no device, and follow adapters
// plugged in or out while the window is not connected.
TEST(MainWindowPortList, EntriesNameTheirDevicesAndFollowHotplug) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  // The lookup from name to device and the set of devices that exist are kept apart, so a name can
  // be mapped to a node that is not there, as LPT1: is. The callbacks capture both by reference,
  // so later edits act as plugging in and out.
  std::map<std::string, std::string> devices = {{"COM1:", "/dev/ttyUSB0"}, {"LPT1:", "/dev/lp0"}};
  std::set<std::string> present = {"/dev/ttyUSB0"};
  MainWindow window(*printer.port, {}, nullptr, [&](const std::string& name) {
    auto it = devices.find(name);
    return it == devices.end() ? std::string() : it->second;
  });
  // Installed after the window is built, so the entries checked below show that the lists are
  // described again with it.
  window.SetDeviceDescriber([&](const std::string& device) {
    return DeviceDescription{present.count(device) > 0, device == "/dev/ttyUSB0" ? "FTDI FT232R USB UART" : ""};
  });
  int rescans = 0;
  window.SetPortRescan([&] { ++rescans; });
  auto* com = qobject_cast<QComboBox*>(ui::FindControl(window, "COM Port"));
  auto* lpt = qobject_cast<QComboBox*>(ui::FindControl(window, "LPT Port"));
  ASSERT_EQ(com->count(), 10);
  // An entry is the port name, the device and the system's description, separated by two spaces.
  EXPECT_EQ(com->itemText(0), "COM1:  /dev/ttyUSB0  FTDI FT232R USB UART");
  EXPECT_EQ(com->itemText(1), "COM2:  (no device)");
  EXPECT_EQ(lpt->itemText(0), "LPT1:  (no device)");  // mapped, but the node is not there
  EXPECT_EQ(com->itemData(0, Qt::ToolTipRole).toString(), "/dev/ttyUSB0");

  // An adapter comes: the list is counted and described again.
  devices["COM2:"] = "/dev/ttyUSB1";
  present.insert("/dev/ttyUSB1");
  window.RefreshPortList();
  EXPECT_EQ(rescans, 1);
  // The describer has no description for this adapter, so the entry ends after the path.
  EXPECT_EQ(com->itemText(1), "COM2:  /dev/ttyUSB1");

  // Connect still gives the port its plain name.
  com->setCurrentIndex(1);
  // The script is keyed by the plain name. The entry now reads "COM2:  /dev/ttyUSB1", so Connect
  // has to take the name from the position in the list, not from the text.
  auto script = printer.devices.Script("COM2:");
  qobject_cast<QPushButton*>(ui::FindControl(window, "Connect"))->click();
  ASSERT_TRUE(window.IsConnected());
  EXPECT_EQ(window.ConnectedTo(), "COM2: /dev/ttyUSB1, 115200 8N1");
  EXPECT_EQ(window.CurrentConnection().comIndex, 1);

  // While connected the names do not move; Disconnect catches up.
  present.erase("/dev/ttyUSB1");
  // While connected a refresh neither rescans nor rewrites the entries, so the count stays at one
  // and the vanished adapter is still listed.
  window.RefreshPortList();
  EXPECT_EQ(rescans, 1);
  EXPECT_EQ(com->itemText(1), "COM2:  /dev/ttyUSB1");
  qobject_cast<QPushButton*>(ui::FindControl(window, "Disconnect"))->click();
  // Disconnect does the refresh that was held back, which is the second rescan.
  EXPECT_EQ(rescans, 2);
  EXPECT_EQ(com->itemText(1), "COM2:  (no device)");
  // Rewriting the entries keeps the user's selection, even on a name that has lost its device.
  EXPECT_EQ(com->currentIndex(), 1);
}

TEST(MainWindowLegacy, ParallelIsRefusedWhereTheSystemHasNoParallelPorts) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  // The flag is set before the port is built anew, so the port and its window start out on a
  // system without parallel ports.
  printer.system.parallelSupported = false;
  printer.port = std::make_unique<PrinterPort>(printer.platform, printer.alerts);
  MainWindow window(*printer.port, {});
  auto* parallel = qobject_cast<QRadioButton*>(ui::FindControl(window, "Parallel"));
  parallel->click();
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Sorry, parallel port don't suport in Windows 98, 98SE, ME.");
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Information);
  // The refused choice does not stick: the selection falls back to Serial and the LPT list stays
  // off.
  EXPECT_TRUE(qobject_cast<QRadioButton*>(ui::FindControl(window, "Serial"))->isChecked());
  EXPECT_FALSE(ui::FindControl(window, "LPT Port")->isEnabled());
}

TEST(MainWindowTooltips, ShowWhichDeviceEachPortNameStandsFor) {
  ui::RecordingServices services;
  test::FakePrinter printer;
  // Only COM1: is mapped. For the other names the lookup returns an empty string, which the window
  // shows as having no device.
  MainWindow window(*printer.port, {}, nullptr, [](const std::string& name) {
    return name == "COM1:" ? std::string("/dev/ttyUSB0") : std::string();
  });
  auto* com = qobject_cast<QComboBox*>(ui::FindControl(window, "COM Port"));
  EXPECT_EQ(com->itemData(0, Qt::ToolTipRole).toString(), "/dev/ttyUSB0");
  EXPECT_EQ(com->itemData(1, Qt::ToolTipRole).toString(), "No device on this computer");
  // The closed list has a tooltip of its own, which matches the selected entry, here the first
  // one.
  EXPECT_EQ(com->toolTip(), "/dev/ttyUSB0");
}

}  // namespace
}  // namespace tagwright
