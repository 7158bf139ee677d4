#pragma once
// A throw-away game root for benchmarks: a temporary folder with scenes/build.json,
// removed with the object.
#include <string>
#include <vector>

namespace mobtown::bench {

class TempGameRoot {
  public:
    TempGameRoot();
    ~TempGameRoot();
    TempGameRoot(const TempGameRoot&) = delete;
    TempGameRoot& operator=(const TempGameRoot&) = delete;

    // False when the folder or its build list could not be written.
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

    // Writes scenes/FILE and appends scene NAME to the build list. An engine reads the
    // build list when it is made, so add scenes before making it.
    bool AddScene(const std::string& name, const std::string& file, const std::string& text);

  private:
    bool WriteBuildList();

    std::string path_;
    std::vector<std::pair<std::string, std::string>> scenes_;  // name, file
    bool ok_ = false;
};

}  // namespace mobtown::bench
