/*
 * Checks how program arguments turn into the window preset, the port overrides and the trace file
 * name. The tests go through Parse, which puts a program name in front and hands the list to
 * ParseCommandLine; on success they look at the options, on refusal at the error text. Arguments
 * are raw bytes in std::string while messages and the trace name are QString, so the last tests
 * turn these back with ToArgument before they compare bytes.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tagwright {
namespace {

// The first element takes the place of argv[0], so the tests list only what follows the program
// name. No source for a stored connection is passed here.
bool Parse(const std::vector<std::string>& args, CommandLineOptions& options, QString& error) {
  std::vector<std::string> all{"tagwright"};
  all.insert(all.end(), args.begin(), args.end());
  return ParseCommandLine(all, options, error);
}

// Serves failure messages. Each argument is followed by a blank, so an empty one still shows, as a
// doubled blank.
std::string Joined(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += a + " ";
  return out;
}

TEST(CommandLine, NoOptionsKeepTheWindowDefaults) {
  CommandLineOptions o;
  QString error;
  ASSERT_TRUE(Parse({}, o, error));
  EXPECT_EQ(o.preset.interfaceChoice, 0);
  EXPECT_EQ(o.preset.address, "192.168.100.185");
  EXPECT_EQ(o.preset.tcpPort, 9100);
  EXPECT_EQ(o.preset.baudIndex, 4);
  EXPECT_FALSE(o.connectAtStart);
}

TEST(CommandLine, PresetsAndPortMappings) {
  CommandLineOptions o;
  QString error;
  ASSERT_TRUE(
      Parse({"--ethernet", "127.0.0.1:9101", "--port", "COM1:=/dev/ttyUSB3", "--port", "LPT2:=/dev/lp7", "--connect"},
            o, error))
      << error.toStdString();
  EXPECT_EQ(o.preset.interfaceChoice, 3);
  EXPECT_EQ(o.preset.address, "127.0.0.1");
  EXPECT_EQ(o.preset.tcpPort, 9101);
  ASSERT_EQ(o.portOverrides.size(), 2u);
  // The colon belongs to the port name and the equals sign is the divider: COM1:=/dev/ttyUSB3
  // gives COM1: and /dev/ttyUSB3.
  EXPECT_EQ(o.portOverrides[0], (std::pair<std::string, std::string>{"COM1:", "/dev/ttyUSB3"}));
  EXPECT_TRUE(o.connectAtStart);

  // IPv6 numbers in brackets and host names, as the window takes them.
  for (const auto& [typed, host] :
       {std::pair<std::string, std::string>{"[::1]:9100", "::1"}, {"localhost:9100", "localhost"}}) {
    // The brackets keep the colons of an IPv6 number apart from the one before the port and are
    // dropped from the address; bare ::1:9100 is refused further down.
    CommandLineOptions e;
    ASSERT_TRUE(Parse({"--ethernet", typed}, e, error)) << typed;
    EXPECT_EQ(e.preset.address, host);
    EXPECT_EQ(e.preset.tcpPort, 9100);
  }

  CommandLineOptions s;
  ASSERT_TRUE(Parse({"--serial", "COM10:", "--baud", "9600"}, s, error));
  // Indexes count from zero and port names from one, so COM10: is 9. It is also the last one, as
  // COM11: is refused.
  EXPECT_EQ(s.preset.comIndex, 9);
  EXPECT_EQ(s.preset.baudIndex, 0);
}

TEST(CommandLine, TraceGoesToAFileOrStandardError) {
  QString error;
  CommandLineOptions none;
  ASSERT_TRUE(Parse({}, none, error));
  EXPECT_TRUE(none.traceFile.isEmpty());  // off unless asked for
  CommandLineOptions file;
  ASSERT_TRUE(Parse({"--trace", "session.jsonl"}, file, error));
  EXPECT_EQ(file.traceFile, "session.jsonl");
  CommandLineOptions stderrTrace;
  // A lone dash is the value of --trace, not a stray argument, and the option after it is still
  // read.
  ASSERT_TRUE(Parse({"--trace", "-", "--usb"}, stderrTrace, error)) << error.toStdString();
  EXPECT_EQ(stderrTrace.traceFile, "-");
  EXPECT_EQ(stderrTrace.preset.interfaceChoice, 2);
}

TEST(CommandLine, RefusesWrongValuesWithAMessage) {
  // One refusal a row, among them a missing port, a number out of range (300, 70000), two
  // interfaces at once and an option without its value. The rows with line breaks matter because a
  // pattern whose end anchor also matches before a final line break would let 80\n through.
  const std::vector<std::string> bad[] = {{"--ethernet", "127.0.0.1"},
                                          {"--ethernet", "300.0.0.1:9100"},
                                          {"--ethernet", "127.0.0.1:70000"},
                                          {"--ethernet", "127.0.0.1:80\n"},
                                          {"--ethernet", "127.0.0.1\n:80"},
                                          {"--ethernet", "\n127.0.0.1:80"},
                                          {"--ethernet", " 127.0.0.1:80"},
                                          {"--ethernet", "127.0.0.1:80 "},
                                          {"--ethernet", "127.0.0.\xd9\xa1:80"},
                                          {"--ethernet", "::1:9100"},
                                          {"--ethernet", "bad..name:80"},
                                          {"--serial", "COM11:"},
                                          {"--serial", "COM1:\n"},
                                          {"--baud", "1200"},
                                          {"--baud", "9600\n"},
                                          {"--port", "COM1:"},
                                          {"--port", "USB=/dev/x"},
                                          {"--port", "COM1:\n=/dev/x"},
                                          {"--port", "\nLPT1:=/dev/x"},
                                          {"--serial", "COM1:", "--usb"},
                                          {"--bogus"},
                                          {"stray"},
                                          {"--trace"},
                                          {"--trace", ""}};
  for (const std::vector<std::string>& args : bad) {
    CommandLineOptions o;
    QString error;
    EXPECT_FALSE(Parse(args, o, error)) << Joined(args);
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(CommandLine, DevicePathsStayTheBytesGiven) {
  // A Linux path may hold bytes that are not valid UTF-8. In COM2:=/tmp/a=b only the first equals
  // sign divides, so the device is /tmp/a=b. A line break is kept in a device though it is refused
  // in a port name.
  const std::string devices[] = {"/dev/ttyUSB3",           "/tmp/caf\xe9-port", "/tmp/\xff\xfe\x80",
                                 "/tmp/\xc3\xa9t\xc3\xa9", "/tmp/a=b",          "/tmp/line\nend"};
  for (const std::string& device : devices) {
    CommandLineOptions o;
    QString error;
    ASSERT_TRUE(Parse({"--port", "COM2:=" + device}, o, error)) << error.toStdString();
    ASSERT_EQ(o.portOverrides.size(), 1u);
    EXPECT_EQ(o.portOverrides[0].first, "COM2:");
    EXPECT_EQ(o.portOverrides[0].second, device);
  }
}

TEST(CommandLine, ATraceFileNameStaysTheBytesGiven) {
  CommandLineOptions o;
  QString error;
  ASSERT_TRUE(Parse({"--trace", "/tmp/trace-\xff\xe9.jsonl"}, o, error));
  EXPECT_EQ(ToArgument(o.traceFile), "/tmp/trace-\xff\xe9.jsonl");
}

TEST(CommandLine, ARefusedArgumentIsQuotedAsItsBytes) {
  CommandLineOptions o;
  QString error;
  // COM11: is what gets this refused; the byte in the path must come through into the message
  // unchanged.
  ASSERT_FALSE(Parse({"--port", "COM11:=/tmp/\xff"}, o, error));
  EXPECT_NE(ToArgument(error).find("COM11:=/tmp/\xff"), std::string::npos);
}

}  // namespace
}  // namespace tagwright
