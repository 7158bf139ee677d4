#pragma once
// Writing a picture as a PNG file, with every write checked: a full device or a file that
// cannot be made is an error naming the file and the reason, and leaves no part of a
// picture behind.
#include <cairo.h>

#include <string>

namespace mobtown {

bool WritePngFile(cairo_surface_t* picture, const std::string& path, std::string& error);

}  // namespace mobtown
