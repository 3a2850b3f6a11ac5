// The command line's plain parts: options, escapes, the run's time bound
// and the progress line.
#include <gtest/gtest.h>

#include "cli/cli_options.h"
#include "cli/escapes.h"
#include "cli/run_supervisor.h"
#include "cli/terminal_progress.h"
#include "doubles/fake_platform.h"

namespace tagwright::cli {
namespace {

// Cuts at spaces and drops empty words, and knows no quoting. An option value with a space in it
// cannot be written in these tables, and an empty value needs the form "--trace=".
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == ' ') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// One command line and the configuration it must give. The address and TCP port are compared for
// Ethernet alone; the other kinds leave them empty and 0.
struct ConnectionCase {
  std::string line;
  PortKind kind;
  std::string portName, device, address;
  int tcpPort;
  SerialSettings serial;
};

class ConnectionOptions : public ::testing::TestWithParam<ConnectionCase> {};

// A subcommand is added to each line so that the parser has somewhere to stop. The target's text
// must be the connection options as they were typed, without "query x", which has to turn up in
// rest.
TEST_P(ConnectionOptions, BuildThePortConfigurationOfTheWindows) {
  const ConnectionCase& c = GetParam();
  GlobalOptions options;
  UsageError error;
  ASSERT_TRUE(ParseGlobalOptions(Split(c.line + " query x"), options, error)) << error.message;
  ASSERT_TRUE(options.printer);
  const PrinterTarget& t = *options.printer;
  EXPECT_EQ(t.connection.kind, c.kind);
  EXPECT_EQ(t.connection.portName, c.portName);
  EXPECT_EQ(t.device, c.device);
  EXPECT_EQ(t.text, c.line);
  if (c.kind == PortKind::Ethernet) {
    EXPECT_EQ(t.connection.address, c.address);
    EXPECT_EQ(t.connection.tcpPort, c.tcpPort);
  }
  EXPECT_EQ(t.connection.serial.baudRate, c.serial.baudRate);
  EXPECT_EQ(t.connection.serial.parity, c.serial.parity);
  EXPECT_EQ(t.connection.serial.dataBits, c.serial.dataBits);
  EXPECT_EQ(t.connection.serial.stopBits, c.serial.stopBits);
  EXPECT_EQ(options.rest, (std::vector<std::string>{"query", "x"}));
}

const SerialSettings D = DEFAULT_SERIAL_SETTINGS;
// Without a port 9100 is used. An IPv6 address needs brackets to carry a port; bare, "::1" is
// taken whole as the address. A device path goes into device while portName keeps a standard name
// such as COM1:, whereas COM4: or LPT2: is itself the port name and leaves device empty.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionOptions,
    ::testing::Values(
        ConnectionCase{"--ethernet 127.0.0.1", PortKind::Ethernet, "ETHERNET", "", "127.0.0.1", 9100, D},
        ConnectionCase{"--ethernet 127.0.0.1:4000", PortKind::Ethernet, "ETHERNET", "", "127.0.0.1", 4000, D},
        ConnectionCase{"--ethernet=[::1]:9101", PortKind::Ethernet, "ETHERNET", "", "::1", 9101, D},
        ConnectionCase{"--ethernet ::1", PortKind::Ethernet, "ETHERNET", "", "::1", 9100, D},
        ConnectionCase{"--serial /dev/ttyUSB3", PortKind::Serial, "COM1:", "/dev/ttyUSB3", "", 0, D},
        ConnectionCase{"--serial COM4:", PortKind::Serial, "COM4:", "", "", 0, D},
        ConnectionCase{"--serial /dev/ttyS1 --baud 9600 --parity even --data-bits 7 --stop-bits 2 --flow hardware",
                       PortKind::Serial,
                       "COM1:",
                       "/dev/ttyS1",
                       "",
                       0,
                       {9600, Parity::Even, 7, StopBits::Two}},
        ConnectionCase{"--parallel /dev/lp1", PortKind::Parallel, "LPT1:", "/dev/lp1", "", 0, D},
        ConnectionCase{"--parallel LPT2:", PortKind::Parallel, "LPT2:", "", "", 0, D},
        ConnectionCase{"--usb", PortKind::Usb, "USB", "", "", 0, D},
        ConnectionCase{"--usb /dev/usb/lp2", PortKind::Usb, "USB", "/dev/usb/lp2", "", 0, D}));

// The message is matched by a part of it, so the wording around that part may change without
// touching the table.
struct RefusedCase {
  std::string line;
  std::string says;  // a part of the message
};

class RefusedOptions : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOptions, AreUsageErrorsThatSayWhatIsWrong) {
  GlobalOptions options;
  UsageError error;
  EXPECT_FALSE(ParseGlobalOptions(Split(GetParam().line), options, error));
  EXPECT_NE(error.message.find(GetParam().says), std::string::npos) << error.message;
}

// Several cases sit just beyond a limit: TCP ports 0 and 65536 on either side of 1 to 65535, and 0
// for the timeout and the jobs. Others are valid words in the wrong company, such as --baud with
// Ethernet or two connections at once.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOptions,
    ::testing::Values(RefusedCase{"--ethernet 1.2.3 query x", "--ethernet wants"},
                      RefusedCase{"--ethernet 127.0.0.1:0 query x", "--ethernet wants"},
                      RefusedCase{"--ethernet 127.0.0.1:65536 query x", "--ethernet wants"},
                      RefusedCase{"--ethernet printer..local query x", "IP address or host name"},
                      RefusedCase{"--ethernet [::1 query x", "--ethernet wants"},
                      RefusedCase{"--ethernet", "--ethernet wants a value"},
                      RefusedCase{"--serial ttyUSB0 query x", "device path"},
                      RefusedCase{"--serial COM11: query x", "device path"},
                      RefusedCase{"--serial /dev/ttyS0 --baud 1200 query x", "--baud wants"},
                      RefusedCase{"--serial /dev/ttyS0 --parity mark query x", "--parity wants none, odd or even"},
                      RefusedCase{"--serial /dev/ttyS0 --data-bits 6 query x", "--data-bits"},
                      RefusedCase{"--serial /dev/ttyS0 --stop-bits 1.5 query x", "--stop-bits"},
                      RefusedCase{"--serial /dev/ttyS0 --flow software query x", "--flow wants hardware"},
                      RefusedCase{"--ethernet 127.0.0.1 --baud 9600 query x", "go with --serial"},
                      RefusedCase{"--ethernet 127.0.0.1 --usb query x", "choose one"},
                      RefusedCase{"--timeout 0 query x", "--timeout wants"},
                      RefusedCase{"--timeout 5s query x", "--timeout wants"},
                      RefusedCase{"--jobs 0 query x", "--jobs wants"}, RefusedCase{"--trace= query x", "--trace wants"},
                      RefusedCase{"--printers list --ethernet 127.0.0.1 status", "no connection option beside"},
                      RefusedCase{"--verbose query x", "unknown option --verbose"}));

// --quiet stands on both sides of "send": the first sets the global option, the second is passed
// on untouched in rest, as is the lone "-".
TEST(GlobalOptions, StopAtTheSubcommandAndLeaveItsOptionsToIt) {
  GlobalOptions options;
  UsageError error;
  ASSERT_TRUE(ParseGlobalOptions(Split("--quiet --timeout 250 --ethernet 127.0.0.1 send --quiet -"), options, error));
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(options.timeoutMs, 250);
  EXPECT_EQ(options.rest, (std::vector<std::string>{"send", "--quiet", "-"}));
}

// The second member names the subcommand whose help is suggested; when it is empty the line points
// to the general help.
TEST(UsageErrorLine, PointsAtTheSubcommandsHelp) {
  EXPECT_EQ(UsageErrorLine({"query wants the TEXT to write", "query"}),
            "tagwright-cli: query wants the TEXT to write (see tagwright-cli query --help)");
  EXPECT_EQ(UsageErrorLine({"unknown option --x", ""}), "tagwright-cli: unknown option --x (see tagwright-cli --help)");
}

struct EscapeCase {
  std::string text;
  std::string bytes;  // empty with ok false: refused
  bool ok;
};

// Texts are written as C++ literals, so "\\r" in the table is a backslash and an r for the
// decoder.
class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, GiveTheBytesOrRefuse) {
  std::string bytes, error;
  EXPECT_EQ(DecodeEscapes(GetParam().text, bytes, error), GetParam().ok) << error;
  if (GetParam().ok)
    EXPECT_EQ(bytes, GetParam().bytes);
  else
    EXPECT_FALSE(error.empty());
}

// The third case gives its length because its first byte is NUL, which would otherwise end the
// string. An escaped backslash followed by r must give those two characters and not a carriage
// return, so a decoded backslash may not start a new escape. Unknown letters, a backslash at the
// end and a \x without two hex digits are refused.
INSTANTIATE_TEST_SUITE_P(Table, Escapes,
                         ::testing::Values(EscapeCase{"^PI5,0\\r\\n", "^PI5,0\r\n", true},
                                           EscapeCase{"a\\\\b", "a\\b", true},
                                           EscapeCase{"\\x00\\xff\\x0D", std::string("\0\xff\r", 3), true},
                                           EscapeCase{"no escapes", "no escapes", true},
                                           EscapeCase{"\\\\r", "\\r", true}, EscapeCase{"\\t", "", false},
                                           EscapeCase{"end\\", "", false}, EscapeCase{"\\x4", "", false},
                                           EscapeCase{"\\xg0", "", false}));

struct CodePageTextCase {
  std::string codePage, text, bytes;
  bool ok;
  std::string errorPart;
};

class CodePageTexts : public ::testing::TestWithParam<CodePageTextCase> {};

// A terminal's UTF-8 goes out in the printer's code page; escapes still
// give raw bytes, and nothing that cannot be written is replaced.
TEST_P(CodePageTexts, AreWrittenInTheCodePageOrRefused) {
  const CodePageTextCase& c = GetParam();
  std::string bytes, error;
  EXPECT_EQ(EncodeTextIn(c.codePage, c.text, bytes, error), c.ok) << error;
  if (c.ok) {
    EXPECT_EQ(bytes, c.bytes);
  } else {
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CodePageTexts,
    ::testing::Values(CodePageTextCase{"PC437", "T'M\xC3\xBCller'\\r\\n", "T'M\x81ller'\r\n", true, ""},
                      CodePageTextCase{"PC437", "M\xC3\xBCller\\r", "M\x81ller\r", true, ""},
                      CodePageTextCase{"WPC1252 - Latin I", "\xE2\x82\xAC\\x80", "\x80\x80", true, ""},
                      CodePageTextCase{"pc866", "\xD0\x9C", "\x8C", true, ""},
                      CodePageTextCase{"BIG5", "\xE4\xB8\xAD", "\xA4\xA4", true, ""},
                      CodePageTextCase{"PC437", "\xE2\x82\xAC", "", false, "is not in the code page"},
                      CodePageTextCase{"PC437", "\xFF", "", false, "not UTF-8"},
                      CodePageTextCase{"Factory Default CodePage", "x", "", false, "does not know"},
                      CodePageTextCase{"KOI8", "x", "", false, "does not know"}));

TEST(HexPairs, AreSpaceSeparatedUpperCase) {
  // The length of 7 keeps the NUL and the byte after it in the string. Pairs are separated by a
  // space, with none at the end.
  EXPECT_EQ(HexPairs(std::string("832\r\n\0\xff", 7)), "38 33 32 0D 0A 00 FF");
  EXPECT_EQ(HexPairs(""), "");
}

TEST(Latin1Texts, GoToJsonAndComeBackByteForByte) {
  std::string all;
  // Bytes from 0x80 up take two bytes in UTF-8 and lower ones take one, so the loop covers both
  // forms. It starts at 1, leaving NUL out.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(Utf8ToLatin1(Latin1ToUtf8(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Latin1ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_FALSE(Utf8ToLatin1("\xE2\x82\xAC", back)) << "a euro sign is no byte of the printer's";
}

// A waiter that lets the fake time pass as a real wait would, and can
// report that the work finished or a signal came after some waits.
struct FakeWaiter : RunWaiter {
  test::FakeClock& clock;
  // The number of waits that pass normally before signal 15 is reported; 0 means the very first
  // wait, and -1 means no signal at all.
  int waitsUntilSignal = -1;
  std::vector<int64_t> waits;
  explicit FakeWaiter(test::FakeClock& c) : clock(c) {}
  int Wait(int64_t ms) override {
    waits.push_back(ms);
    if (waitsUntilSignal >= 0 && static_cast<int>(waits.size()) > waitsUntilSignal) return 15;
    // A negative time means a wait without bound. It still moves the clock, by 1000 ms. A wait cut
    // short by the signal has returned above and moves nothing.
    clock.Advance(ms < 0 ? 1000 : ms);
    return 0;
  }
};

TEST(Supervise, EndsARunThatOutlastsItsTimeoutAtTheTimeout) {
  test::FakeClock clock;
  FakeWaiter waiter(clock);
  // The timeout counts from this moment, not from the call to Supervise. Of the 250 ms, 30 are
  // gone before the call, so the one wait must last 220.
  const int64_t start = clock.NowMs();
  clock.Advance(30);  // start-up before the work began
  const RunOutcome outcome = Supervise(
      clock, waiter, [] { return false; }, 250, start);
  EXPECT_EQ(outcome.end, RunEnd::TimedOut);
  EXPECT_EQ(clock.NowMs() - start, 250);
  EXPECT_EQ(waiter.waits, (std::vector<int64_t>{220}));
  EXPECT_EQ(TimedOutText(250), "timed out after 250 ms");
}

// The work says no three times and yes on the fourth question, so three waits lie between the
// questions. With no timeout each wait is asked for as -1.
TEST(Supervise, WaitsWithoutBoundWhenNoTimeoutIsGivenAndEndsWhenTheWorkDoes) {
  test::FakeClock clock;
  FakeWaiter waiter(clock);
  int asked = 0;
  const RunOutcome outcome = Supervise(
      clock, waiter, [&] { return ++asked > 3; }, std::nullopt, clock.NowMs());
  EXPECT_EQ(outcome.end, RunEnd::Finished);
  EXPECT_EQ(waiter.waits, (std::vector<int64_t>{-1, -1, -1}));
}

TEST(Supervise, ReportsTheSignalThatCameFirst) {
  test::FakeClock clock;
  FakeWaiter waiter(clock);
  // The first wait returns the signal long before the 5000 ms are up, and its number is handed on
  // in the outcome.
  waiter.waitsUntilSignal = 0;
  const RunOutcome outcome = Supervise(
      clock, waiter, [] { return false; }, 5000, clock.NowMs());
  EXPECT_EQ(outcome.end, RunEnd::Signalled);
  EXPECT_EQ(outcome.signal, 15);
}

TEST(TerminalProgress, ShowsBytesShareAndRateAndRedrawsAtItsPace) {
  // The arguments are the bytes done, the total and the elapsed milliseconds. Half of the total
  // fills 10 of the 20 cells, and 2.5 MB in 2 s is 1.25 MB/s, printed as 1.2. A total of -1 is
  // unknown, so bar and share are dropped. Zeros throughout count as complete and must not lead to
  // a division by zero.
  EXPECT_EQ(TerminalProgress::Line(2500000, 5000000, 2000), "[##########..........]  2.5 MB of 5.0 MB  50%  1.2 MB/s");
  EXPECT_EQ(TerminalProgress::Line(1500, -1, 1000), "1.5 kB sent  1.5 kB/s");
  EXPECT_EQ(TerminalProgress::Line(0, 0, 0), "[####################]  0 B of 0 B  100%  0 B/s");
  test::FakeClock clock;
  std::string drawn;
  TerminalProgress progress(clock, [&](const std::string& s) { drawn += s; });
  // The first update is drawn at once. The one 50 ms later is skipped, the one at 100 ms is drawn,
  // and the last needs no pause because it reaches the total. Each drawing brings one carriage
  // return, which makes three.
  progress.Update(10, 100);
  clock.Advance(50);
  progress.Update(20, 100);  // too soon: not drawn
  clock.Advance(50);
  progress.Update(30, 100);
  progress.Update(100, 100);  // the end is always drawn
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\r'), 3);
  progress.Done();
  // Done() blanks the line: a carriage return, spaces over the old text, and another return. The
  // search starts one character before the end to step over that last return and find the one that
  // opens the sequence.
  EXPECT_EQ(drawn.substr(drawn.rfind('\r', drawn.size() - 2)),
            "\r" + std::string(drawn.size() - drawn.rfind('\r', drawn.size() - 2) - 2, ' ') + "\r");
}

}  // namespace
}  // namespace tagwright::cli
