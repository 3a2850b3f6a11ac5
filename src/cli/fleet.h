#pragma once
// --printers FILE: the subcommand once for every printer of the file, at
// most --jobs at a time, one JSON line per printer as it finishes.
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/job.h"

namespace tagwright::cli {

// arguments: the subcommand's own words (after its name). The exit status
// of the whole run.
int RunFleet(const GlobalOptions& options, const Subcommand& subcommand, const std::vector<std::string>& arguments);

}  // namespace tagwright::cli
