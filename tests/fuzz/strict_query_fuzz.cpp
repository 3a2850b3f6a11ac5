// Fuzz target: StrictQuery, the settings query and the memory-bank read
// over a real PrinterPort of any kind whose printer the input scripts
// (reply pieces, silence, failed and empty reads, refused or short writes;
// see scripted_port.h), with any expected length, pause and extra check.
//
// Checked on every run:
//  - the buffer is always expectedLength + 1 (capacity + 1) bytes with a
//    zero last byte, and no read asks for more than it holds (nor, on
//    Ethernet, for more than 32 bytes);
//  - counts never exceed the expected length, and a device read never
//    comes back negative (only Ethernet reports -1, for no connection);
//  - the bytes each read delivered are the next bytes of the printer's
//    replies, and every reply byte not read is still waiting: nothing
//    lost, nothing invented;
//  - the buffer holds what the re-read brought, then what is left of the
//    first read, then zeros;
//  - the exchange passes exactly when the first count is the expected
//    length and the check agrees; otherwise the failure text is shown once
//    and one more read is made;
//  - the printer got the command or, when writes failed, a prefix of it;
//    the pause was slept in full.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "port/memory_bank.h"
#include "port/printer_socket.h"
#include "port/settings_exchange.h"
#include "port/strict_query.h"
#include "scripted_port.h"

namespace {

using namespace tagwright;
using fuzz::FuzzInput;
using fuzz::Printable;
using fuzz::ScriptedPort;

std::string Describe(ScriptedPort& port, long expected) {
  return "kind " + std::to_string(static_cast<int>(port.Kind())) + ", expected " + std::to_string(expected) +
         ", stream " + Printable(port.Stream());
}

long ReadLimit(ScriptedPort& port, long capacity) {
  return port.Kind() == PortKind::Ethernet ? std::min<long>(capacity, PrinterSocket::RECEIVE_LIMIT) : capacity;
}

void CheckCount(ScriptedPort& port, long count, long capacity, const std::string& what) {
  FUZZ_CHECK(count <= ReadLimit(port, capacity), what);
  FUZZ_CHECK(count >= (port.Kind() == PortKind::Ethernet ? -1 : 0), what);
}

void CheckReads(ScriptedPort& port, long capacity, const std::string& what) {
  for (long maximum : port.ReadMaxima()) FUZZ_CHECK(maximum >= 1 && maximum <= ReadLimit(port, capacity), what);
}

// What was read, and what was not, together are the replies in order.
void CheckDelivered(ScriptedPort& port, const std::string& delivered, const std::string& what) {
  FUZZ_CHECK(port.Stream().compare(0, delivered.size(), delivered) == 0, what + ", read " + Printable(delivered));
  FUZZ_CHECK(delivered + port.Unread() == port.Stream(), what + ", unread " + Printable(port.Unread()));
}

void CheckWritten(ScriptedPort& port, const std::string& command, const std::string& what) {
  const std::string written = port.Written();
  FUZZ_CHECK(command.compare(0, written.size(), written) == 0 && written.size() <= command.size(),
             what + ", written " + Printable(written));
}

void CheckSlept(ScriptedPort& port, int64_t pauseMs, const std::string& what) {
  int64_t slept = 0;
  for (int ms : port.Clock().sleeps) slept += ms;
  FUZZ_CHECK(slept >= std::max<int64_t>(pauseMs, 0), what);
}

void RunStrictQuery(FuzzInput& in) {
  const int expectedLength = in.Range(-4, 300);
  const int64_t pauseMs = in.I32();
  const int checkMode = in.Byte() % 3;  // none, always true, always false
  const std::string command = in.Piece();
  ScriptedPort port(in, 8);
  const std::string what = Describe(port, expectedLength);
  const long length = std::max(expectedLength, 0);

  int checks = 0;
  std::string checkedBuffer;
  long checkedCount = -2;
  StrictReplyCheck check;
  if (checkMode != 0)
    check = [&](const std::string& buffer, long count) {
      ++checks;
      checkedBuffer = buffer;
      checkedCount = count;
      return checkMode == 1;
    };
  std::vector<std::string> notices;
  const StrictReply r = StrictQuery(
      port.Port(), command, pauseMs, expectedLength, "failed",
      [&](const std::string& text) { notices.push_back(text); }, check);

  FUZZ_CHECK(static_cast<long>(r.buffer.size()) == length + 1 && r.buffer.back() == '\0', what);
  CheckCount(port, r.count, length, what);
  CheckCount(port, r.secondCount, length, what);
  CheckReads(port, length, what);
  FUZZ_CHECK(static_cast<long>(r.firstBytes.size()) == std::max(r.count, 0L), what);
  FUZZ_CHECK(static_cast<long>(r.secondBytes.size()) == std::max(r.secondCount, 0L), what);
  CheckDelivered(port, r.firstBytes + r.secondBytes, what);

  // The re-read fills from the start without clearing: its bytes, then
  // what the first read left beyond them, then zeros.
  std::string expectedBuffer = r.secondBytes;
  if (r.firstBytes.size() > expectedBuffer.size()) expectedBuffer += r.firstBytes.substr(expectedBuffer.size());
  expectedBuffer.resize(static_cast<size_t>(length) + 1, '\0');
  FUZZ_CHECK(r.buffer == expectedBuffer, what + ", buffer " + Printable(r.buffer));

  const bool verdict = checkMode != 2;
  FUZZ_CHECK(r.passed == (r.count == length && verdict), what);
  FUZZ_CHECK(r.reread == !r.passed, what);
  FUZZ_CHECK(notices.size() == (r.passed ? 0u : 1u) && (notices.empty() || notices[0] == "failed"), what);
  if (r.passed) FUZZ_CHECK(r.secondCount == 0 && r.secondBytes.empty(), what);
  // The check sees the first reply as it came (and the zeros after it).
  if (checks > 0) {
    std::string first = r.firstBytes;
    first.resize(static_cast<size_t>(length) + 1, '\0');
    FUZZ_CHECK(checks == 1 && checkedCount == r.count && checkedBuffer == first, what);
  }
  CheckWritten(port, command, what);
  CheckSlept(port, pauseMs, what);
}

void RunQuery(FuzzInput& in) {
  const int capacity = in.Range(-4, 300);
  const int pauseMs = in.I32();
  const std::string command = in.Piece();
  ScriptedPort port(in, 8);
  const std::string what = Describe(port, capacity);
  const long limit = std::max(capacity, 0);

  const QueryReply reply = Query(port.Port(), command, pauseMs, capacity);
  FUZZ_CHECK(static_cast<long>(reply.buffer.size()) == limit + 1 && reply.buffer.back() == '\0', what);
  FUZZ_CHECK(reply.Capacity() == limit, what);
  CheckCount(port, reply.count, limit, what);
  CheckReads(port, limit, what);
  const std::string bytes = reply.Bytes();
  FUZZ_CHECK(static_cast<long>(bytes.size()) == std::max(reply.count, 0L), what);
  CheckDelivered(port, bytes, what);
  // Nothing but the reply in the buffer.
  std::string expectedBuffer = bytes;
  expectedBuffer.resize(static_cast<size_t>(limit) + 1, '\0');
  FUZZ_CHECK(reply.buffer == expectedBuffer, what + ", buffer " + Printable(reply.buffer));
  const std::string text = SettingsExchange::ReplyText(reply);
  FUZZ_CHECK(bytes.compare(0, text.size(), text) == 0, what + ", text " + Printable(text));
  CheckWritten(port, command, what);
  CheckSlept(port, pauseMs, what);
}

void RunBankRead(FuzzInput& in) {
  const int bank = in.Range(1, 4);
  const int pauseMs = in.Bool() ? 50 : 10;
  ScriptedPort port(in, 4);
  const std::string what = Describe(port, 1);
  const BankByte b = MemoryBankRead(port.Port(), bank, pauseMs);
  CheckCount(port, b.count, 1, what);
  CheckReads(port, 1, what);
  const std::string delivered = b.count > 0 ? std::string(1, static_cast<char>(b.value)) : std::string();
  CheckDelivered(port, delivered, what);
  FUZZ_CHECK(b.Ok() == (b.count == 1), what);
  if (!b.Ok()) FUZZ_CHECK(b.value == 0, what);
  CheckWritten(port, MemoryBankReadCommand(bank, port.Kind()), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  FuzzInput in(data, size);
  switch (in.Byte() % 3) {
    case 0: RunStrictQuery(in); break;
    case 1: RunQuery(in); break;
    default: RunBankRead(in); break;
  }
  return 0;
}
