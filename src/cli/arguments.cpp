/*
 * Sorts the arguments in one pass into positional words, given flags and option values, stopping
 * at the first error. Callers then ask Has before Value, because Value throws for an option that
 * has no stored value.
 */
#include "cli/arguments.h"

namespace tagwright::cli {

bool ArgumentReader::Read(const std::vector<std::string>& arguments, UsageError& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = a, value;
    const size_t eq = a.find('=');
    // Only names starting with "--" are split, at the first '=', so a value may itself contain
    // '='.
    const bool inlineValue = a.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlineValue) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    if (flags_.count(name) && !inlineValue) {
      given_.insert(name);
      continue;
    }
    if (withValue_.count(name)) {
      if (!inlineValue) {
        if (i + 1 >= arguments.size()) {
          error.message = name + " wants a value";
          return false;
        }
        // The next argument is consumed as the value whatever it looks like, even when it starts
        // with '-'.
        value = arguments[++i];
      }
      given_.insert(name);
      values_[name] = value;
      continue;
    }
    error.message = flags_.count(name) ? name + " takes no value" : "unknown option " + name;
    return false;
  }
  return true;
}

bool NumberOption(const ArgumentReader& reader, const std::string& name, int64_t minimum, int64_t maximum,
                  int64_t& value, UsageError& error) {
  // An absent option counts as success and leaves value untouched, so the caller can preset a
  // default.
  if (!reader.Has(name)) return true;
  if (ParseNumber(reader.Value(name), minimum, maximum, value)) return true;
  error.message = name + " wants a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                  ", not '" + reader.Value(name) + "'";
  return false;
}

}  // namespace tagwright::cli
