// status: the checks of "Check Printer Status" that the connection allows.
#include <nlohmann/json.hpp>

#include "calibration/core/calibration_operations.h"
#include "cli/arguments.h"
#include "cli/job.h"

namespace tagwright::cli {

namespace {

class StatusJob : public Job {
 public:
  explicit StatusJob(bool json) : json_(json) {}
  bool JsonOutput() const override { return json_; }
  void SetJsonOutput() override { json_ = true; }

  int Run(JobContext& context) override {
    MessageNotices notices(context.io, true);
    const std::vector<StatusCheck> checks = RunStatusChecks(context.Port(), notices);
    bool allRead = true;
    nlohmann::ordered_json pages = nlohmann::ordered_json::object();
    std::string lines;
    for (const StatusCheck& check : checks) {
      const char* tab = StatusQueryOf(check.query).tab;
      const std::vector<std::string> raised = check.Raised();
      pages[tab] = {{"read", check.read}, {"raised", raised}};
      if (!check.read) {
        allRead = false;
        context.io.message(std::string("tagwright-cli: ") + tab + ": the status could not be read");
      }
      for (const std::string& box : raised) lines += std::string(tab) + ": " + box + "\n";
    }
    context.io.out(json_ ? nlohmann::ordered_json{{"pages", pages}}.dump() + "\n" : lines);
    return allRead ? EXIT_OK : EXIT_PRINTER;
  }

 private:
  bool json_;
};

}  // namespace

Subcommand StatusSubcommand() {
  Subcommand s;
  s.name = "status";
  s.summary = "status [--json]                           the status checks the connection allows";
  s.help =
      "Usage: tagwright-cli CONNECTION status [--json]\n"
      "\n"
      "Runs the checks of Check Printer Status that the connection allows (the\n"
      "serial-only one on serial alone), decoded as the window decodes them.\n"
      "Prints one line per raised flag, \"PAGE: BOX\"; nothing when all is well.\n"
      "\n"
      "  --json   one object {\"pages\": {\"PAGE\": {\"read\": true|false,\n"
      "           \"raised\": [\"BOX\", ...]}}} of the pages asked\n"
      "\n"
      "Exit status 1 when a page could not be read (its entries are left out,\n"
      "and standard error says which).\n"
      "Example: tagwright-cli --ethernet 192.168.100.185 status --json\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({"--json"}, {});
    if (!reader.Read(arguments, error)) return nullptr;
    if (!reader.Positional().empty()) {
      error.message = "status takes no argument '" + reader.Positional()[0] + "'";
      return nullptr;
    }
    return std::make_unique<StatusJob>(reader.Has("--json"));
  };
  return s;
}

}  // namespace tagwright::cli
