#pragma once
// The printer's four status queries and their decoders, no Qt. Each page
// shows one check box per condition; a decoder says which are checked.
#include <optional>
#include <string>
#include <vector>

#include "port/strict_query.h"

namespace tagwright {

inline constexpr const char* STATUS_READ_FAIL = "Status Data Read Fail!";
inline constexpr const char* SERIAL_ONLY_TEXT = "This Command is applied in Serial Interface only!";

enum StatusQuery { STATUS_CP, STATUS_CU, STATUS_EE, STATUS_CPS, STATUS_QUERY_COUNT };

struct StatusQueryInfo {
  const char* tab;      // tab caption
  const char* button;   // test button caption
  const char* group;    // group box title
  const char* command;  // the query, with its CR
  int pauseMs;
  int replyBytes;
  bool serialOnly;                 // refused on any other connection
  std::vector<const char*> boxes;  // check box captions, in the page's order
};
const StatusQueryInfo& StatusQueryOf(StatusQuery query);

// The check state of each box of the page for a whole reply of the
// query's size (bytes beyond it are ignored, missing ones read as 0).
std::vector<bool> DecodeStatus(StatusQuery query, const std::string& reply);

// The ^ee reply is two digits, then CR and LF.
bool EeReplyWellFormed(const std::string& buffer, long count);

// The reply a page decodes: the first read when it passed; after a failed
// first read, a re-read that brought the whole reply on its own, or the
// two pieces of a split reply joined. Anything else is no reply and the
// page shows every box clear.
std::optional<std::string> WholeStatusReply(StatusQuery query, const StrictReply& reply);

}  // namespace tagwright
