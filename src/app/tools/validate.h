#pragma once
// `mobtown validate [FILE...]`: loads scene and template files the way the game does and
// reports every data error.
#include <string>
#include <vector>

namespace mobtown {

// Every error of the given files ("FILE: LOCATION: MESSAGE"); with no files, of every
// scene of the build list and every template under resources/ of `root`. A file holding
// {"template": ...} is checked as a template, any other as a scene; once all of them are
// good, the city map is checked too (validate_city.h). `checked` counts the files read.
std::vector<std::string> ValidateFiles(const std::string& root,
                                       const std::vector<std::string>& files, size_t& checked);

}  // namespace mobtown
