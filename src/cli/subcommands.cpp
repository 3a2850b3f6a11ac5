#include <algorithm>
#include <sstream>

#include "cli/job.h"

namespace tagwright::cli {

const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> table = {
      SendSubcommand(),           QuerySubcommand(),           StatusSubcommand(),
      SettingsBackupSubcommand(), SettingsRestoreSubcommand(), CalibrateMeasureSubcommand(),
      CalibrateSaveSubcommand(),  CalibrateCancelSubcommand(), RfidConfigGetSubcommand(),
      RfidReadSubcommand(),       ImageStoreSubcommand(),      ImageDeleteSubcommand(),
      ImageRecallSubcommand(),    RenderSubcommand(),
  };
  return table;
}

namespace {
std::vector<std::string> Words(const std::string& name) {
  std::istringstream in(name);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}
}  // namespace

const Subcommand* FindSubcommand(const std::vector<std::string>& rest, size_t& consumed, UsageError& error) {
  const Subcommand* best = nullptr;
  size_t bestWords = 0;
  bool group = false;
  for (const Subcommand& s : Subcommands()) {
    const std::vector<std::string> words = Words(s.name);
    if (!rest.empty() && words[0] == rest[0]) group = true;
    if (words.size() > rest.size() || words.size() <= bestWords) continue;
    if (std::equal(words.begin(), words.end(), rest.begin())) {
      best = &s;
      bestWords = words.size();
    }
  }
  consumed = bestWords;
  if (best) return best;
  if (rest.empty()) {
    error.message = "no subcommand given";
  } else if (group) {
    std::string choices;
    for (const Subcommand& s : Subcommands()) {
      const std::vector<std::string> words = Words(s.name);
      if (words[0] != rest[0]) continue;
      choices += (choices.empty() ? "" : ", ") + s.name.substr(rest[0].size() + 1);
    }
    error.message = rest[0] + " wants one of: " + choices;
    error.subcommand = rest[0];
  } else {
    error.message = "unknown subcommand " + rest[0];
  }
  return nullptr;
}

}  // namespace tagwright::cli
