// The byte trace: the line format, and that the connection reports exactly
// the bytes that reached the device or came back from it.
#include "port/byte_trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "event_log.h"  // the virtual printer's log, to keep "text" the same
#include "port/printer_port.h"

namespace tagwright {
namespace {

using namespace std::string_literals;

// Holds its own copies of a transfer's texts and bytes, so a test can compare them after the write
// or read that reported them has returned.
struct Recorded {
  TraceDirection direction;
  std::string interfaceName, peer;
  int conn;
  std::string bytes;
};

class RecordingTrace : public TraceSink {
 public:
  void Transfer(const TraceTransfer& t) override {
    // The bytes are built from pointer and count, not as a C string, so a zero byte inside a
    // transfer is kept and does not cut it short.
    transfers.push_back({t.direction, t.interfaceName, t.peer, t.conn, std::string(t.data, t.count)});
  }
  // Joins the bytes of one direction in the order they were reported. A test can then check what
  // went out in total, however the port split it into transfers.
  std::string All(TraceDirection direction) const {
    std::string all;
    for (const Recorded& r : transfers)
      if (r.direction == direction) all += r.bytes;
    return all;
  }
  std::vector<Recorded> transfers;
};

// Reads a stream back from its start, so it must be open for reading as well as writing, as
// std::tmpfile() gives it. An empty file gives no lines. Text after the last line end is not
// returned but fails the test, since each trace line has to be complete.
std::vector<std::string> Lines(std::FILE* file) {
  std::rewind(file);
  std::vector<std::string> lines;
  std::string line;
  // The character is kept as an int because a byte 0xFF held in a char could compare equal to EOF
  // and end the loop early.
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  EXPECT_EQ(line, "") << "the last line has no line end";
  return lines;
}

TEST(JsonLineTrace, OneFlushedLinePerTransfer) {
  test::FakeClock clock;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  JsonLineTrace trace(file, clock);
  clock.Advance(12);
  const std::string peer = "127.0.0.1:9100";
  trace.Transfer({TraceDirection::Send, "ethernet", peer, 2, "^PI5,0\r\n", 8});
  clock.Advance(3);
  const std::string reply = "832\r\n";
  trace.Transfer({TraceDirection::Receive, "ethernet", peer, 2, reply.data(), reply.size()});
  std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), 2u);
  // The time is a running one: 12 ms for the first line, then 12 + 3 = 15 for the second. In the
  // raw string the doubled backslash is JSON's own escape, so a parsed "text" holds a backslash
  // and an r, not a carriage return.
  EXPECT_EQ(lines[0], R"({"ms":12,"event":"send","interface":"ethernet","peer":"127.0.0.1:9100","conn":2,"bytes":8,)"
                      R"("hex":"5E5049352C300D0A","text":"^PI5,0\\r\\n"})");
  EXPECT_EQ(lines[1], R"({"ms":15,"event":"recv","interface":"ethernet","peer":"127.0.0.1:9100","conn":2,"bytes":5,)"
                      R"("hex":"3833320D0A","text":"832\\r\\n"})");
  std::fclose(file);
}

// A trace onto a full disk loses its lines, and says so once, with its
// name and why; a trace that recovers writes again.
TEST(JsonLineTrace, AFailedWriteIsReportedOnceOnTheErrorStream) {
  test::FakeClock clock;
  // Opening /dev/full works; it is writing to it that fails, with ENOSPC. Three lines this short
  // would fit into a stdio buffer, so the failure shows here because the trace pushes them out to
  // the device.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(errors, nullptr);
  JsonLineTrace trace(full, clock, "/dev/full", errors);
  for (int i = 0; i < 3; ++i) trace.Transfer({TraceDirection::Send, "serial", "/dev/ttyS0", 0, "^PI5,0\r\n", 8});
  EXPECT_TRUE(trace.Failed());
  const std::vector<std::string> said = Lines(errors);
  ASSERT_EQ(said.size(), 1u);
  // The reason in the middle is the system's text for ENOSPC, and the path is the name given to
  // the constructor.
  EXPECT_EQ(said[0],
            "tagwright: cannot write the trace to /dev/full: No space left on device; its lines from here "
            "on may be missing");
  std::fclose(full);
  std::fclose(errors);

  // A trace that writes does not report anything.
  std::FILE* file = std::tmpfile();
  std::FILE* quiet = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_NE(quiet, nullptr);
  JsonLineTrace good(file, clock, "trace.jsonl", quiet);
  good.Transfer({TraceDirection::Send, "serial", "/dev/ttyS0", 0, "^PI5,0\r\n", 8});
  EXPECT_FALSE(good.Failed());
  EXPECT_EQ(Lines(file).size(), 1u);
  EXPECT_TRUE(Lines(quiet).empty());
  std::fclose(file);
  std::fclose(quiet);
}

// Every byte value, and a device path with quotes and bytes outside ASCII:
// each line is valid JSON, and hex and text give the bytes back.
TEST(JsonLineTrace, AnyBytesAndAnyPathMakeValidJson) {
  test::FakeClock clock;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  JsonLineTrace trace(file, clock);
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // Quote and backslash, which JSON must escape, come once more at the end, which makes 256 + 3 =
  // 259 bytes. The first byte is zero, so the length has to travel as a count.
  all += "'\"\\";
  const std::string peer = "/dev/odd \"name\" \\ \xC3\xA9\x01";
  trace.Transfer({TraceDirection::Send, "serial", peer, 1, all.data(), all.size()});
  std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), 1u);
  // The parser throws on malformed JSON or bad UTF-8, which fails the test before any field is
  // compared.
  nlohmann::json line = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(line["bytes"], all.size());
  EXPECT_EQ(line["hex"], HexBytes(all.data(), all.size()));
  EXPECT_EQ(line["text"], vp::Printable(all));
  // The first 17 characters end with the backslash. What follows, the two-byte letter and the
  // control byte, has no fixed form here and just has to parse.
  EXPECT_EQ(line["peer"].get<std::string>().substr(0, 17), "/dev/odd \"name\" \\");
  std::fclose(file);
}

// One byte at a time, so that a mismatch names its byte and no neighbour can hide it.
TEST(JsonLineTrace, TextEscapesControlBytesAsThePrintersLogDoes) {
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(PrintableBytes(one.data(), 1), vp::Printable(one)) << "byte " << c;
  }
  EXPECT_EQ(HexBytes("\x00\xFF\x5E", 3), "00FF5E");
}

class PortTrace : public ::testing::Test {
 protected:
  // The sink is in place before a test connects, so the tests also show that connecting by itself
  // reports no transfer.
  PortTrace() { printer.port->SetTraceSink(&trace); }
  test::FakePrinter printer;
  RecordingTrace trace;
};

TEST_F(PortTrace, SerialWritesReportOnlyWhatTheDeviceTook) {
  auto script = printer.ConnectSerial();
  // 3 bytes, a refusal, then the rest.
  script->writeResults = {3, -1, 5};
  // A serial write answers 1 for success, not a byte count.
  ASSERT_EQ(printer.port->Write("^MBS1,\x17\r"s), 1);
  ASSERT_EQ(trace.transfers.size(), 2u);
  EXPECT_EQ(trace.transfers[0].bytes, "^MB");
  EXPECT_EQ(trace.transfers[1].bytes, "S1,\x17\r"s);
  EXPECT_EQ(trace.transfers[0].interfaceName, "serial");
  EXPECT_EQ(trace.transfers[0].peer, "COM1:");  // the fake device's report names the port
  EXPECT_EQ(trace.transfers[0].conn, 1);
}

TEST_F(PortTrace, AWriteThatNeverGetsThroughReportsNothing) {
  auto script = printer.ConnectSerial();
  // Each scripted try is refused, so no byte reaches the device and the trace must stay empty
  // although the port did try.
  script->writeResults = {-1, -1, -1, -1};
  EXPECT_EQ(printer.port->Write("^PI0"s), 0);
  EXPECT_TRUE(trace.transfers.empty());
}

TEST_F(PortTrace, ReadsReportWhatCameBackAndSilenceReportsNothing) {
  auto script = printer.ConnectSerial();
  script->replies = {"832\r\n"};
  char buffer[32] = {};
  ASSERT_EQ(printer.port->Read(buffer, 32), 5);
  // The one scripted reply is used up, so this read gets nothing. It must not add a record of zero
  // bytes, which is why the count below stays at one.
  EXPECT_EQ(printer.port->Read(buffer, 32), 0);
  ASSERT_EQ(trace.transfers.size(), 1u);
  EXPECT_EQ(trace.transfers[0].direction, TraceDirection::Receive);
  EXPECT_EQ(trace.transfers[0].bytes, "832\r\n");
}

TEST_F(PortTrace, EthernetWritesEachOnTheirOwnConnection) {
  printer.ConnectEthernet("127.0.0.1", 9100);
  printer.tcp.script.replies = {"OK"};
  // Over Ethernet the result is the byte count, 4, where serial and USB answer 1.
  ASSERT_EQ(printer.port->Write("^PI0"s), 4);
  char buffer[32] = {};
  ASSERT_EQ(printer.port->Read(buffer, 32), 2);
  // Set after the first exchange, so the refusal hits the second write and leaves the first write
  // and its reply alone.
  printer.tcp.script.sendResults = {-1};
  EXPECT_EQ(printer.port->Write("^PI1"s), 0);
  ASSERT_EQ(trace.transfers.size(), 2u);
  EXPECT_EQ(trace.transfers[0].bytes, "^PI0");
  EXPECT_EQ(trace.transfers[0].conn, 2);  // the Connect itself was the first
  EXPECT_EQ(trace.transfers[0].peer, "127.0.0.1:9100");
  EXPECT_EQ(trace.transfers[0].interfaceName, "ethernet");
  EXPECT_EQ(trace.transfers[1].direction, TraceDirection::Receive);
  // The reply carries the number of the write it answers, because it is read from that write's
  // connection.
  EXPECT_EQ(trace.transfers[1].conn, 2);
  EXPECT_EQ(trace.All(TraceDirection::Send), "^PI0");  // the refused send reported nothing
}

TEST_F(PortTrace, UsbNamesTheNodeItFound) {
  // The three texts are the device ID, a system path and the device node; the trace has to name
  // the last.
  printer.usb.interfaces = {{"vid_f1b7&pid_0102", "sys", "/dev/usb/lp0"}};
  printer.port->SetPortName("USB");
  ASSERT_EQ(printer.port->Open(), 1);
  // With the port closed again, the write below has to open the device itself, and the trace must
  // still know the node's name.
  printer.port->Close();
  ASSERT_EQ(printer.port->Write("^PI0"s), 1);
  ASSERT_EQ(trace.transfers.size(), 1u);
  EXPECT_EQ(trace.transfers[0].interfaceName, "usb");
  EXPECT_EQ(trace.transfers[0].peer, "/dev/usb/lp0");
}

}  // namespace
}  // namespace tagwright
