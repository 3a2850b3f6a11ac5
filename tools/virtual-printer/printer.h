// The printer itself: carries out one parsed command against the state,
// and gives the reply bytes of a query.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "command_parser.h"
#include "event_log.h"
#include "printer_state.h"

namespace vp {

enum class Transport { Tcp, Pty };

// What the printer keeps per input port (TCP or pty): the label being
// composed since the last print command.
struct LabelBuffer {
  std::vector<nlohmann::json> commands;
  std::size_t bytes = 0;    // raw bytes of `commands`
  std::size_t refused = 0;  // parts not kept: the label was full
};

// What the printer holds at most; more is refused and logged.
constexpr std::size_t MAX_LABEL_PARTS = 4096;
constexpr std::size_t MAX_LABEL_BYTES = 16u << 20;
constexpr std::size_t MAX_IMAGES = 512;
constexpr std::size_t MAX_IMAGE_STORE = 64u << 20;  // all images together

class Printer {
 public:
  Printer(PrinterState& state, EventLog& log) : state_(state), log_(log) {}

  // Carries out `cmd`, received on connection `conn` (0 is the pty), and
  // returns its reply if it is a query that answers.
  std::optional<std::string> Execute(const Command& cmd, Transport transport, int conn, LabelBuffer& label);

  // False, logged, when the store has no room for it.
  bool StoreImage(const std::string& name, const std::string& data, int conn);

  PrinterState& State() { return state_; }

 private:
  std::string Line(const std::string& text) const { return text + state_.replyLineEnd; }
  void Note(int conn, const std::string& text);
  std::optional<std::string> RfidRead(const Command& cmd, int conn, LabelBuffer& label);
  void RfidWrite(const Command& cmd, int conn);
  void RfidSecurity(const Command& cmd, int conn);
  void Print(const Command& cmd, int conn, LabelBuffer& label);
  void AddPart(nlohmann::json part, std::size_t rawBytes, int conn, LabelBuffer& label);

  // The 64 bytes of a ^MXd reply: made for one media's distribution and a
  // dot count, and made again only when the count, the distribution, its
  // reference length or the scaling differ from the last made.
  struct SensingLevels {
    bool made = false;
    long long dots = 0;
    int referenceDots = 0;
    bool scaleWithDots = false;
    std::array<std::uint32_t, 32> base{};
    std::string bytes;
  };
  const std::string& Levels(const std::array<std::uint32_t, 32>& base, long long dots, SensingLevels& made);

  PrinterState& state_;
  EventLog& log_;
  SensingLevels gapLevels_, blackMarkLevels_;
};

nlohmann::json CommandJson(const Command& cmd);
// The log's "command" event: key, bytes, and the fields as parsed ("args",
// "data": the quoted or free text), each readable with \r, \n, \xNN escapes.
nlohmann::json CommandEvent(const Command& cmd, int conn);

}  // namespace vp
