/*
 * Runs a query that passes only at an exact reply length and an optional check, otherwise notifies
 * and reads once more.
 */
#include "port/strict_query.h"

#include <algorithm>

namespace tagwright {

StrictReply StrictQuery(PrinterPort& port, const std::string& command, int64_t pauseMs, int expectedLength,
                        const std::string& failureText, const FailureNotice& notify, const StrictReplyCheck& check) {
  StrictReply result;
  expectedLength = std::max(expectedLength, 0);
  QueryReply reply = Query(port, command, pauseMs, expectedLength);
  result.count = reply.count;
  // Copied now, because a second read overwrites the buffer from its start.
  result.firstBytes = reply.Bytes();
  result.passed = result.count == expectedLength && (!check || check(reply.buffer, result.count));
  if (!result.passed) {
    if (notify) notify(failureText);
    result.reread = true;
    result.secondCount = ReadAgain(port, reply);
    // The temporary QueryReply limits the copy to the second count.
    result.secondBytes = QueryReply{result.secondCount, reply.buffer}.Bytes();
  }
  result.buffer = std::move(reply.buffer);
  return result;
}

}  // namespace tagwright
