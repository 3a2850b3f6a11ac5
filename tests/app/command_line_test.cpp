/*
 * Checks how command-line arguments turn into the window's preset, the list of port overrides, the
 * trace target and the connect flag. A small wrapper passes each argument list to
 * ParseCommandLine, and the tests then compare the filled fields or, for refused input, expect
 * false together with a message.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace tagwright {
namespace {

// The list is taken by value, so putting the program name in front, as in a real argument list,
// leaves the caller's arguments unchanged.
bool Parse(QStringList args, CommandLineOptions& options, QString& error) {
  args.prepend("tagwright");
  return ParseCommandLine(args, options, error);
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
  ASSERT_TRUE(Parse({"--ethernet", "127.0.0.1:9101", "--port", "COM1:=/dev/ttyUSB3", "--port", "LPT2:=/dev/lp7",
                     "--connect"},
                    o, error))
      << error.toStdString();
  EXPECT_EQ(o.preset.interfaceChoice, 3);
  EXPECT_EQ(o.preset.address, "127.0.0.1");
  EXPECT_EQ(o.preset.tcpPort, 9101);
  ASSERT_EQ(o.portOverrides.size(), 2u);
  EXPECT_EQ(o.portOverrides[0], (std::pair<std::string, std::string>{"COM1:", "/dev/ttyUSB3"}));
  EXPECT_TRUE(o.connectAtStart);

  CommandLineOptions s;
  ASSERT_TRUE(Parse({"--serial", "COM10:", "--baud", "9600"}, s, error));
  // The index counts from zero, so COM10: is 9; 9600 is the first rate in the list, whereas the
  // default rate sits at 4.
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
  // The lone dash is taken as the value of --trace, and the option after it must still be read.
  ASSERT_TRUE(Parse({"--trace", "-", "--usb"}, stderrTrace, error)) << error.toStdString();
  EXPECT_EQ(stderrTrace.traceFile, "-");
  EXPECT_EQ(stderrTrace.preset.interfaceChoice, 2);
}

TEST(CommandLine, RefusesWrongValuesWithAMessage) {
  // Each row breaks one rule, for example a missing port, an octet of 300, port 70000 above 65535,
  // two interfaces at once or an empty trace name.
  const QStringList bad[] = {{"--ethernet", "127.0.0.1"},       {"--ethernet", "300.0.0.1:9100"},
                             {"--ethernet", "127.0.0.1:70000"}, {"--serial", "COM11:"},
                             {"--baud", "1200"},                {"--port", "COM1:"},
                             {"--port", "USB=/dev/x"},          {"--serial", "COM1:", "--usb"},
                             {"--bogus"},                       {"stray"},
                             {"--trace"},                       {"--trace", ""}};
  for (const QStringList& args : bad) {
    CommandLineOptions o;
    QString error;
    EXPECT_FALSE(Parse(args, o, error)) << args.join(' ').toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

}  // namespace
}  // namespace tagwright
