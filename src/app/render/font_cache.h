#pragma once
// The game's two faces from Debian's font packages, opened once: Bebas Neue
// (fonts-bebas-neue) for titles and numbers, DejaVu Sans (fonts-dejavu-core) for the rest.
// Read from their files, not looked up, so every machine draws the same letters.
#include <cairo.h>

#include <string>

namespace mobtown {

class FontCache {
  public:
    // Where Debian puts the faces; MOBTOWN_FONT and MOBTOWN_DISPLAY_FONT name other files.
    static std::string TextFontPath();
    static std::string DisplayFontPath();

    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // False with the reason when FreeType or a face cannot be used.
    bool Open(std::string& error);

    cairo_font_face_t* text() const { return text_; }
    cairo_font_face_t* display() const { return display_; }

  private:
    cairo_font_face_t* Load(const std::string& path, std::string& error);

    void* library_ = nullptr;  // the FreeType library, kept out of this header
    cairo_font_face_t* text_ = nullptr;
    cairo_font_face_t* display_ = nullptr;
};

}  // namespace mobtown
