#pragma once
// A picture in memory: 32-bit ARGB pixels (premultiplied, the native byte order) that the
// painter draws on, the window copies to the screen and `shot` writes as PNG.
#include <cairo.h>

#include <string>

namespace mobtown {

class Picture {
  public:
    Picture() = default;
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A picture of width x height pixels, cleared to black; false with the reason when
    // there is no memory for it.
    bool Make(int width, int height, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const;
    unsigned char* pixels();
    cairo_surface_t* surface() const { return surface_; }

    // The picture as PNG; the same pixels always give the same bytes.
    bool WritePng(const std::string& path, std::string& error);

  private:
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace mobtown
