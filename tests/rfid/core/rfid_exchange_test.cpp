// The RFID exchanges over a real PrinterPort on the fake devices.
#include "rfid/core/rfid_exchange.h"

#include <gtest/gtest.h>

#include "doubles/fake_platform.h"
#include "rfid/core/rfid_config_commands.h"
#include "rfid/core/rfid_tag_commands.h"

namespace tagwright {
namespace {

using test::DeviceEvent;
using test::FakePrinter;

TEST(RfidInfoExchange, WritesPausesAHundredAndReadsSixteen) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  // Cleared after connecting, so that the checks below count only what the exchange itself does.
  script->events.clear();
  printer.clock.sleeps.clear();
  script->replies = {"GEN2\r\nrest-of-a-long-reply"};
  const QueryReply reply = RfidInfoExchange(*printer.port, RfidInfoQuery(1));
  ASSERT_EQ(script->Writes(), (std::vector<std::string>{">RFI,1\r"}));
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{100}));
  ASSERT_EQ(script->CountOf(DeviceEvent::Read), 1);
  EXPECT_EQ(script->events.back().maximum, 16);
  EXPECT_EQ(reply.count, 16);
  // Six bytes of "GEN2" with its line end and ten more make the 16 that were asked for; the rest
  // of the reply is not fetched.
  EXPECT_EQ(reply.AsReceived(), "GEN2\r\nrest-of-a-");
}

TEST(RfidReadReply, UsbReadsSlotsOfSixteenWithTwoHundredMillisecondPauses) {
  FakePrinter printer;
  printer.usb.interfaces = {{"vid_f1b7&pid_0102", "sys/lp0", "/dev/usb/lp0"}};
  auto script = printer.devices.Script("/dev/usb/lp0");
  printer.port->SetPortName("USB");
  ASSERT_EQ(printer.port->Open(), 1);
  printer.port->Close();
  // The first piece comes short: its slot keeps zero bytes after it.
  script->replies = {"0102030405", "0708090A0B0C"};
  printer.clock.sleeps.clear();
  const QueryReply reply = RfidReadReply(*printer.port, 24);
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{200}));
  std::vector<long> maxima;
  for (const DeviceEvent& e : script->events)
    if (e.kind == DeviceEvent::Read) maxima.push_back(e.maximum);
  // A wish for 24 bytes becomes two full slots of 16, with a single pause for the two reads.
  EXPECT_EQ(maxima, (std::vector<long>{16, 16}));
  // This is the length of the last piece, not the 22 bytes received in all, so it does not tell
  // how far the buffer is filled.
  EXPECT_EQ(reply.count, 12);
  EXPECT_EQ(reply.buffer.substr(0, 10), "0102030405");
  EXPECT_EQ(reply.buffer.substr(10, 6), std::string(6, '\0'));
  EXPECT_EQ(reply.buffer.substr(16, 12), "0708090A0B0C");
  // Each box takes two hex digits, counted from box index 4. Index 9 falls on offset 10, in the
  // zero bytes, and stays empty; index 12 falls on offset 16, where the second slot starts with
  // "07".
  const auto boxes = RfidDistributeReply(reply.buffer, 4, 12, RFID_HEX);
  EXPECT_EQ(boxes[4], "01");
  EXPECT_EQ(boxes[9], "");
  EXPECT_EQ(boxes[12], "07");
}

TEST(RfidReadReply, EthernetGetsAtMostThirtyTwoBytesInItsOneRead) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.port->Write(RfidReadCommand(RFID_LABEL_TAG, RFID_EPC_MEMORY, RFID_HEX, 16, 53));
  std::string reply;
  for (int i = 0; i < 53; ++i) reply += "5A";
  printer.tcp.script.replies = {reply};
  printer.clock.sleeps.clear();
  // 53 bytes in hex are 106 digits, but the one read is capped at 32, enough for 16 boxes.
  const QueryReply got = RfidReadReply(*printer.port, RfidReplyLength(53, RFID_HEX));
  EXPECT_EQ(got.count, 32);
  EXPECT_EQ(printer.tcp.script.receiveMaxima, (std::vector<long>{32}));
  EXPECT_TRUE(printer.clock.sleeps.empty());
  const auto boxes = RfidDistributeReply(got.buffer, 16, 53, RFID_HEX);
  for (int k = 17; k <= 32; ++k) EXPECT_EQ(boxes[static_cast<size_t>(k - 1)], "5A") << k;
  // Boxes that were asked for but got no data are empty, while those before the start keep "-".
  for (int k = 33; k <= 64; ++k) EXPECT_EQ(boxes[static_cast<size_t>(k - 1)], "") << k;
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(boxes[static_cast<size_t>(k - 1)], "-") << k;
}

TEST(RfidReadReply, SilentPrinterIsNoReply) {
  FakePrinter printer;
  // No replies are queued, so the read has nothing to return.
  auto script = printer.ConnectSerial();
  EXPECT_FALSE(RfidReadReply(*printer.port, 24).Ok());
}

}  // namespace
}  // namespace tagwright
