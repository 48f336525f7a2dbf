#pragma once
// The one scratch folder of the native tests: a fresh, empty folder under the system's temporary
// folder, removed with everything in it (read-only entries included) when the object goes.
// ctest runs cases as parallel processes, so the name carries a random number and a name that is
// taken is never reused. (The Wine tests have their own in fakes/temp_folder_win.h.)

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace fakes {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "kelvane-test-") {
    std::random_device seed;
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && path_.empty() && !base.empty(); ++attempt) {
      std::filesystem::path candidate = base / (prefix + std::to_string(seed()));
      if (std::filesystem::create_directory(candidate, error))
        path_ = candidate;
    }
  }
  ~TempFolder() {
    if (path_.empty())
      return;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when no folder could be made; path() is empty then.
  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  // The path of name inside the folder.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  // The names directly inside the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fakes
