// "RFID Read" driven through its controls on fake printers.
#include "rfid/rfid_read_window.h"

#include <QAccessible>
#include <QLineEdit>

#include "rfid/rfid_data_grid.h"
#include "rfid_fixture.h"

namespace tagwright::test {
namespace {

// Drives the RFID read window on fake serial, USB and Ethernet printers and checks the command
// sent, the size of the reads and how the reply is spread over the 64 boxes. Start block n fills
// from box n + 1, and boxes outside the chosen range show a dash. The connection kinds differ in
// how much they read: serial asks for the whole reply at once, USB collects it in pieces, and
// Ethernet takes a single limited read.
class RfidReadTest : public RfidFixture {
 protected:
  static QString Box(RfidReadWindow& w, int k) { return w.Grid()->Box(k)->text(); }
  // Consecutive byte values as upper-case hex: Hex(4, 9) gives "090A0B0C". With the default range,
  // box k is expected to show Hex(1, k - 4).
  static std::string Hex(int bytes, int from = 1) {
    std::string s;
    char pair[3];
    for (int i = 0; i < bytes; ++i) {
      // The mask keeps the value to two digits, which with the terminator is all that pair can
      // hold.
      std::snprintf(pair, sizeof pair, "%02X", (from + i) & 0xFF);
      s += pair;
    }
    return s;
  }
};

TEST_F(RfidReadTest, OpensWithItsDefaults) {
  RfidReadWindow w(port());
  EXPECT_EQ(w.windowTitle(), "RFID Read");
  EXPECT_EQ(Current(w, "Start Block Number"), "4");
  EXPECT_EQ(Current(w, "Nuber of bytes"), "12");
  EXPECT_EQ(Current(w, "Data format"), "Hex");
  EXPECT_TRUE(Checked(w, "EPC Data :"));
  EXPECT_TRUE(Checked(w, "Label"));
  for (int k = 1; k <= 64; ++k) {
    EXPECT_TRUE(w.Grid()->Box(k)->isReadOnly());
    EXPECT_TRUE(Box(w, k).isEmpty());
  }
  // User data has no choice of format, so the list is disabled until EPC data is chosen again.
  Press(w, "User Data");
  EXPECT_FALSE(Enabled(w, "Data format"));
  Press(w, "EPC Data :");
  EXPECT_TRUE(Enabled(w, "Data format"));
}

TEST_F(RfidReadTest, HexReplyFillsTheRangeTwoByTwo) {
  RfidReadWindow w(port());
  script->replies = {Hex(12)};
  Press(w, "Read");
  ASSERT_EQ(Writes(), (std::vector<std::string>{">RFR,H,4,12,S\r"}));
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{4000}));
  ASSERT_EQ(script->CountOf(DeviceEvent::Read), 1);
  // Twelve bytes in hex are 24 characters, and the read asks for exactly that many.
  EXPECT_EQ(script->events.back().maximum, 24);
  for (int k = 1; k <= 64; ++k) {
    if (k >= 5 && k <= 16)
      EXPECT_EQ(Box(w, k), QString::fromStdString(Hex(1, k - 4))) << k;
    else
      EXPECT_EQ(Box(w, k), "-") << k;
  }
  ExpectMessages({{"Reading data is successful", INFORMATION}});
}

TEST_F(RfidReadTest, ScreenReadersReadTheShownBytes) {
  RfidReadWindow w(port());
  w.show();
  script->replies = {Hex(12)};
  Press(w, "Read");
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w.Grid()->Box(5));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(QAccessible::Name), "5");
  EXPECT_EQ(box->text(QAccessible::Value), "01");
  ASSERT_NE(box->textInterface(), nullptr);
  EXPECT_EQ(box->textInterface()->text(0, 2), "01");
}

TEST_F(RfidReadTest, AsciiReplyFillsOneByOne) {
  RfidReadWindow w(port());
  Choose(w, "Data format", "ASCII");
  script->replies = {"Hello, tag!?"};
  Press(w, "Read");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFR,A,4,12,S\r"}));
  // In ASCII a byte is one character, so the limit is 12 and each box takes one.
  EXPECT_EQ(script->events.back().maximum, 12);
  EXPECT_EQ(Box(w, 5), "H");
  EXPECT_EQ(Box(w, 16), "?");
  EXPECT_EQ(Box(w, 17), "-");
}

TEST_F(RfidReadTest, MetalUserMemoryUsesTheLowerCaseForms) {
  RfidReadWindow w(port());
  Press(w, "Metal");
  Press(w, "User Data");
  Choose(w, "Start Block Number", "0");
  Choose(w, "Nuber of bytes", "2");
  script->replies = {"ABCD"};
  Press(w, "Read");
  // Metal turns the command into its lower-case form, and "u" stands where the data format would
  // be. Block 0 puts the first byte in box 1.
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFr,u,0,2,S\r"}));
  EXPECT_EQ(Box(w, 1), "AB");
  EXPECT_EQ(Box(w, 2), "CD");
}

TEST_F(RfidReadTest, RangeChecks) {
  RfidReadWindow w(port());
  Choose(w, "Start Block Number", "16");
  // 16 + 54 = 70 is refused before anything is sent, while 16 + 53 = 69 below is accepted.
  Choose(w, "Nuber of bytes", "54");
  Press(w, "Read");
  EXPECT_TRUE(Writes().empty());
  ExpectMessages({{"Invalid value!\r\nPlease check StartBlockNumber and Number of bytes.", WARNING}});

  services.messages.Clear();
  Choose(w, "Nuber of bytes", "53");
  script->replies = {Hex(53)};
  Press(w, "Read");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFR,H,16,53,S\r"}));
  EXPECT_EQ(Box(w, 16), "-");
  // Boxes 17 to 64 hold 48 of the 53 bytes; the last five have no box and are not shown.
  for (int k = 17; k <= 64; ++k) EXPECT_EQ(Box(w, k), QString::fromStdString(Hex(1, k - 16))) << k;
}

TEST_F(RfidReadTest, NoReplyLeavesTheBoxes) {
  RfidReadWindow w(port());
  script->replies = {Hex(12)};
  Press(w, "Read");
  services.messages.Clear();
  // No reply is left for this Read, so both the bytes and the dashes of the first one must
  // survive.
  Press(w, "Read");
  ExpectMessages({{"Reading data is faied", WARNNING}});
  EXPECT_EQ(Box(w, 5), "01");
  EXPECT_EQ(Box(w, 1), "-");
}

TEST_F(RfidReadTest, PrintSendsTheUpperCaseFormWithAFormat) {
  RfidReadWindow w(port());
  Press(w, "Metal");
  Press(w, "User Data");
  Press(w, "Print");
  // Metal and User Data are both chosen but leave no trace here: the command keeps its upper-case
  // form and the format field, and ends in P.
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFR,H,4,12,P\r"}));
  EXPECT_EQ(script->CountOf(DeviceEvent::Read), 0);
  // Printing expects no answer, so there is no read, no pause and no message.
  EXPECT_TRUE(services.messages.messages.empty());
  EXPECT_TRUE(printer.clock.sleeps.empty());
}

TEST_F(RfidReadTest, UsbReadsInSixteenBytePieces) {
  printer.usb.interfaces = {{"vid_f1b7&pid_0102", "sys/lp0", "/dev/usb/lp0"}};
  auto usb = printer.devices.Script("/dev/usb/lp0");
  port().SetPortName("USB");
  ASSERT_EQ(port().Open(), 1);
  port().Close();
  // Drops the pauses made while opening the port, so that only those of the Read are compared.
  printer.clock.sleeps.clear();
  RfidReadWindow w(port());
  // The 24 characters arrive as 16 and 8. The second read still asks for 16, after a pause of 200.
  usb->replies = {Hex(8), Hex(4, 9)};
  Press(w, "Read");
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{4000, 200}));
  std::vector<long> maxima;
  for (const DeviceEvent& e : usb->events)
    if (e.kind == DeviceEvent::Read) maxima.push_back(e.maximum);
  EXPECT_EQ(maxima, (std::vector<long>{16, 16}));
  for (int k = 5; k <= 16; ++k) EXPECT_EQ(Box(w, k), QString::fromStdString(Hex(1, k - 4))) << k;
}

TEST_F(RfidReadTest, EthernetFillsOnlyWhatOneReadBrings) {
  UseEthernet();
  RfidReadWindow w(port());
  Choose(w, "Nuber of bytes", "20");
  printer.tcp.script.replies = {Hex(20)};
  Press(w, "Read");
  EXPECT_EQ(printer.tcp.script.receiveMaxima, (std::vector<long>{32}));
  for (int k = 5; k <= 20; ++k) EXPECT_EQ(Box(w, k), QString::fromStdString(Hex(1, k - 4))) << k;
  // One read brings 32 characters, or 16 bytes, for boxes 5 to 20. The other four boxes of the
  // range are emptied, not dashed, and the Read still counts as successful.
  for (int k = 21; k <= 24; ++k) EXPECT_EQ(Box(w, k), "") << k;
  EXPECT_EQ(Box(w, 25), "-");
  EXPECT_EQ(services.messages.Last().text, "Reading data is successful");

  // The widest range: its 106 characters come in one read of 32.
  Choose(w, "Start Block Number", "16");
  Choose(w, "Nuber of bytes", "53");
  printer.tcp.script.replies = {Hex(53)};
  Press(w, "Read");
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(Box(w, k), "-") << k;
  for (int k = 17; k <= 32; ++k) EXPECT_EQ(Box(w, k), QString::fromStdString(Hex(1, k - 16))) << k;
  for (int k = 33; k <= 64; ++k) EXPECT_EQ(Box(w, k), "") << k;
}

}  // namespace
}  // namespace tagwright::test
