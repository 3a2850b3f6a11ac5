#include <string>
#include <vector>

#include "cli/cli_main.h"

int main(int argc, char** argv) {
  // Kept as bytes: a device path or a query text need not be text in any encoding.
  return tagwright::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
