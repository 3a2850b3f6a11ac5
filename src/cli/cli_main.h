#pragma once
#include <string>
#include <vector>

namespace tagwright::cli {

// The whole program: arguments without the program's name; the exit status.
int RunCommandLine(const std::vector<std::string>& arguments);

// The text of tagwright-cli --help.
std::string ProgramHelp();

}  // namespace tagwright::cli
