#pragma once
// Reads a subcommand's own arguments: flags, options with a value
// ("--wait 20" or "--wait=20") and positional words, refusing anything it
// was not told about.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace tagwright::cli {

class ArgumentReader {
 public:
  ArgumentReader(std::set<std::string> flags, std::set<std::string> withValue)
      : flags_(std::move(flags)), withValue_(std::move(withValue)) {}

  // False with error.message on an unknown option or a missing value. "-"
  // alone is a positional word (standard input); "--" ends the options.
  bool Read(const std::vector<std::string>& arguments, UsageError& error);

  bool Has(const std::string& name) const { return given_.count(name) != 0; }
  // The value of an option given (the last one when given more than once).
  const std::string& Value(const std::string& name) const { return values_.at(name); }
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  std::set<std::string> flags_, withValue_;
  std::set<std::string> given_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> positional_;
};

// A number option: false with "NAME wants WHAT, not 'TEXT'" in error.
bool NumberOption(const ArgumentReader& reader, const std::string& name, int64_t minimum, int64_t maximum,
                  int64_t& value, UsageError& error);

}  // namespace tagwright::cli
