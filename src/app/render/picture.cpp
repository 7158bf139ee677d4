/*
 * Owns one cairo image surface: Make replaces it, the accessors and WritePng use it, and the
 * destructor releases it. Before a successful Make the stride is 0 and the pixels are null.
 */
#include "app/render/picture.h"

#include "app/render/png_file.h"

namespace mobtown {

Picture::~Picture() {
    if (surface_) cairo_surface_destroy(surface_);
}

bool Picture::Make(int width, int height, std::string& error) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an error surface, not a null pointer, so the reason is read
    // from it before it is destroyed.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        error = "cannot make a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                ": " + cairo_status_to_string(cairo_surface_status(surface_));
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

int Picture::stride() const {
    return surface_ ? cairo_image_surface_get_stride(surface_) : 0;
}

unsigned char* Picture::pixels() {
    if (!surface_) return nullptr;
    // Flushing finishes any drawing cairo still holds back, so the bytes handed out are current.
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

bool Picture::WritePng(const std::string& path, std::string& error) {
    if (!surface_) return (error = "there is no picture to write to " + path), false;
    return WritePngFile(surface_, path, error);
}

}  // namespace mobtown
