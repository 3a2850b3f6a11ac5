// What the File Transfer window costs, driven as a user drives it, against
// the virtual printer.
//
// 1. Memory (with --memory): the peak resident size while a 200 MB file
//    goes over loopback Ethernet, above the size of the program idle with
//    the window open and the file chosen: at most 16 MB, whatever the
//    file's size.
// 2. Time beyond a plain client that makes the same writes in the same run:
//    over loopback Ethernet (a fresh connection per 4096-byte piece, as the
//    program makes, each piece waited for until the printer's TCP
//    acknowledged it, the last connection half-closed) and over the
//    printer's pty (5120-byte writes, each drained). Rounds of the two
//    alternate, so a busy machine slows both alike; a few hundred
//    connections a round keep the loopback ports from running short. Both
//    are timed in this process's CPU time (the printer is another process);
//    the window's own cost (its median minus the plain client's) is judged
//    in floors. The printer keeps no log.
//
// The file is an image store (IS, its size, then raw bytes), which the
// printer takes without parsing, so that its reading costs both sides
// little. Exits 1 on a miss or a failed transfer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "download/file_transfer_window.h"
#include "plain_transfer.h"
#include "platform/clock.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "ui/services.h"
#include "virtual_printer_harness.h"

namespace {

using namespace tagwright;
using bench::MakeStoreFile;
using bench::Median;
using bench::PlainEthernet;
using bench::PlainPty;
using Clock = std::chrono::steady_clock;

// The window's own cost (its CPU time beyond the plain client's): in floors, or
// (when floors is 0) in ms a piece.
struct Budget {
  double floors = 0;
  double pieceMs = 0;
};
constexpr Budget ETHERNET_BUDGET{0.6, 0};
constexpr Budget PTY_BUDGET{0, 0.012};
constexpr long MEMORY_BUDGET_KB = 16 * 1024;

class QuietAlerts : public PortAlerts {
 public:
  void Alert(const std::string& text, const std::string&, AlertIcon) override {
    std::fprintf(stderr, "port alert: %s\n", text.c_str());
  }
};

// The file chooser answers with the bench's file; messages are kept.
class BenchServices : public ui::MessageService, public ui::FileDialogService {
 public:
  int Show(QWidget*, const QString& text, const QString&, ui::MessageIcon, ui::MessageButtons) override {
    last = text;
    return ui::RESULT_OK;
  }
  std::optional<QString> GetSaveFileName(QWidget*, const QString&, const QString&) override { return file; }
  std::optional<QString> GetOpenFileName(QWidget*, const QString&, const QString&) override { return file; }
  QString file;
  QString last;
};

struct PtyModem : linux_platform::ModemStatusSource {
  bool Get(int, bool& cts, bool& dsr) override {
    cts = dsr = true;
    return true;
  }
};

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

// Resets the peak resident size to the present one.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  return static_cast<bool>(out.flush());
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The CPU time of this process (every thread of it; the printer is a
// process of its own): what the transfer costs here, which a busy machine
// stretches far less than the wall time.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <class F>
double Timed(F&& f) {
  const double start = CpuSeconds();
  const bool ok = f();
  return ok ? CpuSeconds() - start : -1;
}

// One press of DownLoad; the seconds it took, or -1 when it failed.
double TimedDownLoad(FileTransferWindow& window, BenchServices& services) {
  QPushButton* button = nullptr;
  for (QPushButton* b : window.findChildren<QPushButton*>())
    if (b->text() == "DownLoad") button = b;
  services.last.clear();
  const double start = CpuSeconds();
  button->click();
  const double seconds = CpuSeconds() - start;
  if (services.last != "Binary file download is completed.") {
    std::fprintf(stderr, "transfer failed: %s\n", services.last.toStdString().c_str());
    return -1;
  }
  return seconds;
}

// Alternating rounds of the window and the floor; false on a miss.
// plain returns the seconds its writes took, or -1.
bool JudgeOverhead(const char* name, FileTransferWindow& window, BenchServices& services,
                   const std::function<double()>& plain, long pieces, int rounds, Budget budget) {
  std::vector<double> program, floor;
  for (int r = 0; r < rounds; ++r) {
    // Each goes first in every other round: the printer's own pace drifts
    // as it takes in more, and neither side may always meet it later.
    double p = 0, f = 0;
    if (r % 2 == 0) {
      p = TimedDownLoad(window, services);
      f = plain();
    } else {
      f = plain();
      p = TimedDownLoad(window, services);
    }
    if (p < 0 || f < 0) {
      std::printf("%s: FAILED (%s)\n", name, p < 0 ? "window" : "plain client");
      return false;
    }
    program.push_back(p);
    floor.push_back(f);
  }
  const double p = Median(program), f = Median(floor);
  const double own = (p - f) / f;
  const double perPieceMs = (p - f) * 1000.0 / static_cast<double>(pieces);
  // Ethernet is judged in floors; the pty's floor is small and moves with
  // the printer's reading, so its own cost is judged a piece.
  const bool ok = budget.floors > 0 ? own <= budget.floors : perPieceMs <= budget.pieceMs;
  std::printf(
      "%-9s %ld pieces: CPU time window %.1f ms, plain client %.1f ms (medians of %d): %+.4f ms a piece "
      "(budget %.4f), own cost %.3f floors (budget %.3f) %s\n",
      name, pieces, p * 1000, f * 1000, rounds, perPieceMs, budget.pieceMs, own, budget.floors, ok ? "ok" : "MISS");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The memory case sends 200 MB and takes a while: it runs with --memory.
  long long memoryFileMb = 0;
  // A few hundred connections a round: tens of thousands left in TIME_WAIT
  // would run the loopback ports short and stall connects by a second.
  long ethernetPieces = 400, ptyPieces = 1000;
  int rounds = 16;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--memory") memoryFileMb = 200;
    if (a == "--memory-mb" && more) memoryFileMb = std::atoll(argv[++i]);
    if (a == "--pieces" && more) ethernetPieces = ptyPieces = std::atol(argv[++i]);
    if (a == "--rounds" && more) rounds = std::atoi(argv[++i]);
  }
  if (!linux_platform::PrepareProcessForSockets()) return 1;
  QTemporaryDir folder;
  BenchServices services;
  ui::ScopedServices scope({&services, &services, nullptr, nullptr});
  QuietAlerts alerts;
  bool ok = true;

  // ---- Ethernet: memory, then time per piece --------------------------------
  {
    // The printer keeps no log: writing every byte of a run in hexadecimal
    // would cost it more than the transfers it serves.
    test::VirtualPrinterOptions quiet;
    quiet.log = false;
    test::VirtualPrinter printer(quiet);
    std::string error;
    if (!printer.Start(&error)) {
      std::fprintf(stderr, "virtual printer: %s\n", error.c_str());
      return 1;
    }
    linux_platform::LinuxPlatform linux;
    Platform platform = linux.Get();
    platform.clock = &SystemClock();
    PrinterPort port(platform, alerts);
    port.SetPortName("ETHERNET");
    port.SetNetworkParameters("127.0.0.1", printer.Port());
    if (port.Open() != 1) return 1;

    FileTransferWindow window(port);
    window.show();
    app.processEvents();
    if (memoryFileMb > 0) {
      services.file = folder.filePath("big.bin");
      if (!MakeStoreFile(services.file.toStdString(), memoryFileMb * 1024 * 1024)) return 1;
      for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == "...") b->click();
      const long idleKb = StatusKb("VmRSS");
      if (!ResetPeak()) std::fprintf(stderr, "cannot reset the peak size; it counts from the start\n");
      const double seconds = TimedDownLoad(window, services);
      const long peakKb = StatusKb("VmHWM");
      const bool memoryOk = seconds >= 0 && peakKb - idleKb <= MEMORY_BUDGET_KB;
      std::printf(
          "memory    %lld MB over Ethernet in %.1f s of CPU time: idle %ld kB, peak %ld kB, %+ld kB (budget %ld) %s\n",
          memoryFileMb, seconds, idleKb, peakKb, peakKb - idleKb, MEMORY_BUDGET_KB, memoryOk ? "ok" : "MISS");
      ok = ok && memoryOk;
    }
    const size_t piece = 4096;
    services.file = folder.filePath("ethernet.bin");
    if (!MakeStoreFile(services.file.toStdString(), static_cast<long long>(piece) * ethernetPieces)) return 1;
    for (QPushButton* b : window.findChildren<QPushButton*>())
      if (b->text() == "...") b->click();
    const std::string file = ReadWhole(services.file.toStdString());
    ok = JudgeOverhead(
             "Ethernet", window, services,
             [&] { return Timed([&] { return PlainEthernet(printer.Port(), file, piece); }); }, ethernetPieces, rounds,
             ETHERNET_BUDGET) &&
         ok;
  }

  // ---- The pty: time per piece ----------------------------------------------
  {
    test::VirtualPrinterOptions options;
    options.pty = true;
    options.log = false;
    test::VirtualPrinter printer(options);
    std::string error;
    if (!printer.Start(&error) || printer.PtyPath().empty()) {
      std::fprintf(stderr, "virtual printer: %s\n", error.c_str());
      return 1;
    }
    PtyModem modem;
    linux_platform::LinuxPlatform linux;
    linux.Names().SetOverride("COM1:", printer.PtyPath());
    linux.SetModemStatusSource(&modem);
    Platform platform = linux.Get();
    platform.clock = &SystemClock();
    PrinterPort port(platform, alerts);
    port.SetPortName("COM1:");
    port.SetSerialParameters(115200, Parity::None, 8, StopBits::One);
    if (port.Open() != 1) return 1;

    FileTransferWindow window(port);
    window.show();
    app.processEvents();
    const size_t piece = 5120;
    services.file = folder.filePath("pty.bin");
    if (!MakeStoreFile(services.file.toStdString(), static_cast<long long>(piece) * ptyPieces)) return 1;
    for (QPushButton* b : window.findChildren<QPushButton*>())
      if (b->text() == "...") b->click();
    const std::string file = ReadWhole(services.file.toStdString());
    // The plain client writes while the program's port is closed, as a
    // second program on the line would.
    ok = JudgeOverhead(
             "pty", window, services,
             [&] {
               port.Close();
               const double seconds = Timed([&] { return PlainPty(printer.PtyPath(), file, piece); });
               port.Open();
               return seconds;
             },
             ptyPieces, rounds, PTY_BUDGET) &&
         ok;
  }
  return ok ? 0 : 1;
}
