// End to end: the byte trace of a session against the virtual printer holds,
// byte for byte and connection by connection, what the printer's own log
// recorded: a settings Get (queries and replies) and a Multi Send.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "e2e_fixture.h"
#include "port/byte_trace.h"
#include "settings/serial_page.h"
#include "tester/tester_window.h"
#include "ui/widgets.h"

namespace tagwright {
namespace {

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The trace read back: bytes by connection and direction, in line order.
struct TraceRead {
  std::map<int, std::string> sent, received;
  std::string allSent, allReceived;
  std::set<std::string> interfaces, peers;
};

TraceRead ReadTrace(const std::string& path) {
  TraceRead t;
  std::ifstream in(path);
  std::string line;
  int64_t lastMs = 0;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line);
    const std::string bytes = FromHex(j.at("hex"));
    EXPECT_EQ(j.at("bytes"), bytes.size()) << line;
    EXPECT_GE(j.at("ms").get<int64_t>(), lastMs) << line;
    lastMs = j.at("ms");
    const int conn = j.at("conn");
    if (j.at("event") == "send") {
      t.sent[conn] += bytes;
      t.allSent += bytes;
    } else {
      EXPECT_EQ(j.at("event"), "recv") << line;
      t.received[conn] += bytes;
      t.allReceived += bytes;
    }
    t.interfaces.insert(j.at("interface"));
    t.peers.insert(j.at("peer"));
  }
  return t;
}

class TraceEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    const bool serial = GetParam();
    // Bank 1 (serial settings) answers the page's Get.
    test::VirtualPrinterOptions options;
    options.state = {{"banks", {0, 0x35, 0, 0}}};
    if (serial)
      ConnectSerial(options);
    else
      ConnectEthernet(options);
    path_ = vp->Folder() + "/trace.jsonl";
    file_ = std::fopen(path_.c_str(), "w");
    ASSERT_NE(file_, nullptr);
    trace_ = std::make_unique<JsonLineTrace>(file_, clock);
    port->SetTraceSink(trace_.get());
  }
  void TearDown() override {
    if (port) port->SetTraceSink(nullptr);
    if (file_) std::fclose(file_);
  }
  std::string path_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<JsonLineTrace> trace_;
};

TEST_P(TraceEndToEnd, TraceEqualsThePrintersLog) {
  SerialPage page(*port);
  page.Get();
  ASSERT_EQ(page.List(5)->currentText(), QStringLiteral("38400"));  // the reply came through

  const std::string text = "SW812\r\nT20,20,3,1,1,0,0,N,N,'trace \x01\xFF'\r\nP1";
  TesterWindow tester(*port);
  tester.ShowCommandText(text);
  auto* count = qobject_cast<ui::SpinEdit*>(ui::FindControl(tester, "Send count"));
  ASSERT_NE(count, nullptr);
  count->SetText("2");
  ASSERT_TRUE(ui::ClickButton(tester, "Multi Send"));

  // The page's reads are over; once the printer has logged everything the
  // trace says was sent, the two must agree.
  const TraceRead trace = ReadTrace(path_);
  ASSERT_NE(trace.allSent.find(text + text), std::string::npos);
  ASSERT_FALSE(trace.allReceived.empty());
  test::VirtualPrinterLog log;
  ASSERT_TRUE(vp->WaitForLog([&](const test::VirtualPrinterLog& l) {
    log = l;
    std::string received;
    for (const auto& [conn, bytes] : l.received) received += bytes;
    return received.size() >= trace.allSent.size();
  }));
  std::string printerReceived, printerSent;
  for (const auto& [conn, bytes] : log.received) printerReceived += bytes;
  for (const auto& [conn, bytes] : log.sent) printerSent += bytes;
  EXPECT_EQ(trace.allSent, printerReceived);
  EXPECT_EQ(trace.allReceived, printerSent);

  if (GetParam()) {
    // One serial line: the printer's pty is its connection 0.
    EXPECT_EQ(trace.interfaces, (std::set<std::string>{"serial"}));
    EXPECT_EQ(trace.peers, (std::set<std::string>{vp->PtyPath()}));
  } else {
    // A connection for every write, numbered as the printer numbers them.
    EXPECT_EQ(trace.sent, log.received);
    for (const auto& [conn, bytes] : log.sent) EXPECT_EQ(trace.received.at(conn), bytes) << "connection " << conn;
    EXPECT_EQ(trace.interfaces, (std::set<std::string>{"ethernet"}));
    EXPECT_EQ(trace.peers, (std::set<std::string>{"127.0.0.1:" + std::to_string(vp->Port())}));
  }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, TraceEndToEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Serial" : "Ethernet"; });

// The program itself, told to trace into a pipe that nobody reads: it
// refuses at once and says why, instead of waiting in the open for good.
TEST(TraceStartUp, APipeThatNobodyReadsIsRefusedAtOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string fifo = dir.filePath("trace.fifo").toStdString();
  const std::string said = dir.filePath("stderr.txt").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (std::FILE* err = std::fopen(said.c_str(), "w")) ::dup2(fileno(err), 2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(TAGWRIGHT_PROGRAM, TAGWRIGHT_PROGRAM, "--trace", fifo.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // A bound for a program that hangs, so the test ends either way.
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the program waited on the pipe";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream in(said);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("tagwright: cannot write the trace to " + fifo + ": it is a pipe that nobody reads"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace tagwright
