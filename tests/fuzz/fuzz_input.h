#pragma once
// Shared by the fuzz targets of the program's own code: the input read as
// a sequence of small values (zeros once it runs out, so that every input,
// the empty one included, runs every check), and FUZZ_CHECK, which prints
// the broken invariant and aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tagwright::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return at_ >= size_; }
  std::size_t Left() const { return size_ - at_; }

  std::uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
  bool Bool() { return (Byte() & 1) != 0; }
  // Low byte first; each read in its own statement, so that every compiler
  // takes the bytes in the same order.
  std::uint16_t U16() {
    const unsigned low = Byte();
    const unsigned high = Byte();
    return static_cast<std::uint16_t>(low | (high << 8));
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    const std::uint32_t high = U16();
    return low | (high << 16);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // lo to hi, both included (hi - lo below 65536).
  int Range(int lo, int hi) { return lo + static_cast<int>(U16() % static_cast<unsigned>(hi - lo + 1)); }
  // At most n bytes, fewer when the input ends.
  std::string Bytes(std::size_t n) {
    if (n > Left()) n = Left();
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }
  // A piece whose length is the next byte.
  std::string Piece() { return Bytes(Byte()); }
  std::string Rest() { return Bytes(Left()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Bytes as C-style text, for the report of a broken invariant.
inline std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] inline void Violated(const char* what, const char* file, int line, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: invariant violated: %s\n  %s\n", file, line, what, detail.c_str());
  std::abort();
}

}  // namespace tagwright::fuzz

// detail: a std::string shown with the report (use Printable for bytes).
#define FUZZ_CHECK(cond, detail)                                                 \
  do {                                                                           \
    if (!(cond)) ::tagwright::fuzz::Violated(#cond, __FILE__, __LINE__, detail); \
  } while (0)
