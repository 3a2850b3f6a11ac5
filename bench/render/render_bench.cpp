// tagwright --render on a file of 4 x 6 inch labels (a text, a vector text,
// a Code 128, a QR Code and a box each), run as a user runs it, against a
// floor of the same process shape: this program started again with
// --floor, which encodes the same barcodes with libzint and writes as many
// label-sized one-bit PNG files with zlib, without Qt or the renderer.
// Rounds alternate between the two, and each is timed from its start to
// its exit. Judged on the medians:
//  - the program's own cost (its time minus the floor's) over the floor's
//    time, at most OWN_BUDGET;
//  - its peak resident memory at most 40 MB, and no more with 200 labels
//    than with 20 (plus 2 MB): each label is let go once it is written.
// The time of 200 labels is printed too. Exits 1 on a miss, 2 when a run
// fails. Run: build/bench/render/tagwright_render_bench [ROUNDS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zint.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_judge.h"

namespace {

namespace bench = tagwright::bench;

constexpr int WIDTH = 812, LENGTH = 1218;
constexpr double OWN_BUDGET = 0.48;  // the program's own cost, in floors
constexpr long MEMORY_BUDGET_KB = 40 * 1024;
constexpr long GROWTH_BUDGET_KB = 2 * 1024;

std::string Code128(int n) {
  char s[32];
  std::snprintf(s, sizeof s, "LBL-%09d", n);
  return s;
}
std::string QrData(int n) {
  char s[64];
  std::snprintf(s, sizeof s, "https://example.invalid/track/%09d", n);
  return s;
}

std::string Labels(int count) {
  std::string text;
  for (int n = 0; n < count; ++n)
    text +=
        "SW812\r\nSL1218,24,G\r\n"
        "T40,40,5,1,1,0,0,N,N,'VARNELO Label Printer'\r\n"
        "V40,110,U,48,48,1,B,N,N,0,L,0,'Ship to: 1200 Harbour Road'\r\n"
        "T40,180,3,1,1,0,0,N,N,'Order 2026-12-22 / " +
        std::to_string(n) +
        "'\r\n"
        "B140,240,1,3,7,160,0,1,'" +
        Code128(n) +
        "'\r\n"
        "B240,480,Q,2,M,8,0,'" +
        QrData(n) +
        "'\r\n"
        "BD20,20,792,1198,B,6\r\nP1\r\n";
  return text;
}

// The floor's PNG: 812 x 1218 dots, one bit each, rows unfiltered, zlib's
// fastest level, with the barcodes' bits laid in.
void Chunk(std::string& out, const char* type, const std::string& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  const unsigned char len[4] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
  out.append(reinterpret_cast<const char*>(len), 4);
  std::string body = std::string(type, 4) + data;
  out += body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  const unsigned char c[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                              static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
  out.append(reinterpret_cast<const char*>(c), 4);
}

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Lays a zint bitmap (RGB, black on white) into the one-bit rows at x, y.
void Lay(std::vector<unsigned char>& rows, size_t stride, const zint_symbol* s, int x0, int y0) {
  for (int y = 0; y < s->bitmap_height && y0 + y < LENGTH; ++y)
    for (int x = 0; x < s->bitmap_width && x0 + x < WIDTH; ++x)
      if (s->bitmap[(static_cast<size_t>(y) * s->bitmap_width + x) * 3] < 128) {
        const int at = x0 + x;
        rows[(y0 + y) * stride + 1 + at / 8] &= static_cast<unsigned char>(~(0x80 >> (at % 8)));
      }
}

bool Encode(int symbology, float scale, float height, const std::string& data, zint_symbol*& out) {
  out = ZBarcode_Create();
  out->symbology = symbology;
  out->scale = scale;
  if (height > 0) out->height = height;
  out->output_options = BARCODE_NO_QUIET_ZONES;
  if (symbology == BARCODE_QRCODE) out->option_1 = 2;
  return ZBarcode_Encode_and_Buffer(out, reinterpret_cast<const unsigned char*>(data.data()),
                                    static_cast<int>(data.size()), 0) < ZINT_ERROR;
}

int Floor(const std::string& folder, int count) {
  const size_t stride = 1 + (WIDTH + 7) / 8;
  std::vector<unsigned char> rows(stride * LENGTH);
  for (int n = 0; n < count; ++n) {
    std::fill(rows.begin(), rows.end(), 0xFF);
    for (size_t y = 0; y < LENGTH; ++y) rows[y * stride] = 0;
    zint_symbol *linear = nullptr, *qr = nullptr;
    if (!Encode(BARCODE_CODE128, 1.5f, 160.0f / 3, Code128(n), linear) || !Encode(BARCODE_QRCODE, 4, 0, QrData(n), qr))
      return 2;
    Lay(rows, stride, linear, 140, 240);
    Lay(rows, stride, qr, 240, 480);
    ZBarcode_Delete(linear);
    ZBarcode_Delete(qr);
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_SPEED) != Z_OK) return 2;
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", Be32(WIDTH) + Be32(LENGTH) + std::string("\x01\x00\x00\x00\x00", 5));
    Chunk(png, "pHYs", Be32(8000) + Be32(8000) + std::string("\x01", 1));
    Chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
    Chunk(png, "IEND", "");
    const std::string path = folder + "/label-" + std::to_string(n + 1) + ".png";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, png.data(), png.size()) != static_cast<ssize_t>(png.size()) || ::close(fd) != 0) return 2;
  }
  return 0;
}

struct Run {
  double seconds = -1;
  long peakKb = 0;
  int status = -1;
};

Run Start(const std::vector<std::string>& args) {
  Run r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakKb = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--floor") == 0) return Floor(argv[2], std::atoi(argv[3]));
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  char folderTemplate[] = "/tmp/tagwright-render-bench-XXXXXX";
  if (!::mkdtemp(folderTemplate)) return 2;
  const std::string folder = folderTemplate;
  const std::string self = "/proc/self/exe";
  char selfPath[4096] = {};
  if (::readlink(self.c_str(), selfPath, sizeof selfPath - 1) <= 0) return 2;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

  int result = 0;
  struct Size {
    int labels;
    std::vector<double> program, floor;
    std::vector<double> peakKb;
  } sizes[] = {{20, {}, {}, {}}, {200, {}, {}, {}}};
  for (Size& s : sizes) {
    const std::string file = folder + "/labels-" + std::to_string(s.labels) + ".txt";
    std::ofstream(file, std::ios::binary) << Labels(s.labels);
    const std::string out = folder + "/out", floorOut = folder + "/floor";
    ::mkdir(floorOut.c_str(), 0700);
    for (int r = 0; r < rounds; ++r) {
      Run p, f;
      const auto program = [&] { p = Start({TAGWRIGHT_BINARY, "--render", file, "--output", out}); };
      const auto floor = [&] { f = Start({selfPath, "--floor", floorOut, std::to_string(s.labels)}); };
      bench::Alternate(r, program, floor);
      if (p.status != 0 || f.status != 0) {
        std::printf("%d labels: a run failed (program %d, floor %d)\n", s.labels, p.status, f.status);
        return 2;
      }
      s.program.push_back(p.seconds);
      s.floor.push_back(f.seconds);
      s.peakKb.push_back(static_cast<double>(p.peakKb));
    }
  }
  std::printf("%-10s %12s %12s %14s %12s\n", "labels", "program", "floor", "own / floor", "peak");
  for (const Size& s : sizes) {
    const double p = bench::Median(s.program), f = bench::Median(s.floor);
    std::printf("%-10d %9.1f ms %9.1f ms %13.2fx %9.0f kB   (%.2f ms a label)\n", s.labels, p * 1000, f * 1000,
                (p - f) / f, bench::Median(s.peakKb), p * 1000 / s.labels);
  }
  const Size& big = sizes[1];
  const double own = (bench::Median(big.program) - bench::Median(big.floor)) / bench::Median(big.floor);
  const double peak = bench::Median(big.peakKb), smallPeak = bench::Median(sizes[0].peakKb);
  const bool timeOk = own <= OWN_BUDGET;
  const bool memoryOk = peak <= MEMORY_BUDGET_KB && peak - smallPeak <= GROWTH_BUDGET_KB;
  std::printf(
      "200 labels: own cost %.2f floors (budget %.2f) %s; peak %.0f kB (budget %ld, %+.0f kB over 20 labels, "
      "budget %ld) %s\n",
      own, OWN_BUDGET, timeOk ? "ok" : "OVER", peak, MEMORY_BUDGET_KB, peak - smallPeak, GROWTH_BUDGET_KB,
      memoryOk ? "ok" : "OVER");
  if (!timeOk || !memoryOk) result = 1;
  std::string clean = "rm -rf '" + folder + "'";
  if (std::system(clean.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
  return result;
}
