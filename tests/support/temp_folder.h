#pragma once
// Folders of a test's own, made under $TMPDIR (else /tmp).
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace tagwright::test {

// Makes a new folder named prefix-XXXXXX; empty when it cannot be made.
inline std::string MakeTempFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return {};
  return buffer.data();
}

// A folder removed with everything in it when the test ends.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "tagwright-test") : path_(MakeTempFolder(prefix)) {
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder for " + prefix);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // A name inside the folder.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace tagwright::test
