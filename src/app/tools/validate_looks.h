#pragma once
// The look checks of `mobtown validate`: every art a look or a flat picture names is a
// drawing in resources/art/, and every tint is a colour.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/type_info.h"

namespace mobtown {

// The faults of the looks of one file, the scene or template read from `shownName`,
// against the art of the game root `root`: "FILE: OBJECT PATH:Look.FIELD: MESSAGE". It is
// shown each component of the file (scene_file.h's ComponentLook).
class LookCheck {
  public:
    LookCheck(const std::string& root, const std::string& shownName);
    void Component(const std::string& path, const std::string& type,
                   const std::function<Json()>& members);

    std::vector<std::string> faults;

  private:
    void Names(const Json& members, const std::string& path, const char* type, const char* field,
               std::initializer_list<const char*> parts);
    void Fault(const std::string& path, const char* type, const char* field,
               const std::string& message);

    std::filesystem::path art_;
    std::string file_;
};

}  // namespace mobtown
