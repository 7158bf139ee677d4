/*
 * Decodes a PNG through cairo when the object is built and then serves colour lookups from the
 * decoded surface, which the object owns until it is destroyed; callers check ok() before asking
 * for a size or a pixel.
 */
#pragma once
// A PNG the game wrote (a `shot` picture, a window screenshot), read back pixel by pixel.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace mobtown {

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

class PngFile {
  public:
    explicit PngFile(const std::filesystem::path& file)
        : surface_(cairo_image_surface_create_from_png(file.c_str())) {
        // Cairo reports failure through an error surface rather than null, so the status is tested
        // and the surface becomes null.
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
        }
    }
    PngFile(const PngFile&) = delete;
    ~PngFile() {
        if (surface_) cairo_surface_destroy(surface_);
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    // The pixel at (x, y), kept inside the picture.
    Pixel At(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, width() - 1);
        const int py = std::clamp(static_cast<int>(y), 0, height() - 1);
        // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
        const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(surface_) +
            py * cairo_image_surface_get_stride(surface_))[px];
        return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>(v & 0xFF)};
    }

  private:
    cairo_surface_t* surface_;
};

}  // namespace mobtown
