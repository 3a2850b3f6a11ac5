#pragma once
// How the settings, calibration and status windows read a reply: the one
// query of port/query.h, and the reply's text with its line ends removed.
#include <string>

#include "port/printer_port.h"
#include "port/query.h"

namespace tagwright {

class SettingsExchange {
 public:
  // The reply text: the buffer up to its first zero byte with every
  // trailing CR and LF removed (any number, in any order).
  static std::string ReplyText(const QueryReply& reply);
  static std::string ReplyText(const std::string& buffer);
};

}  // namespace tagwright
