#include "cli/fleet.h"

#include <cstdio>

namespace tagwright::cli {

int RunFleet(const GlobalOptions&, const Subcommand& subcommand, const std::vector<std::string>&) {
  std::fprintf(stderr, "%s\n", UsageErrorLine({"--printers is not built yet", subcommand.name}).c_str());
  return EXIT_USAGE;
}

}  // namespace tagwright::cli
