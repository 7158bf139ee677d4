/*
 * Opens two font files through FreeType and wraps them as Cairo font faces. Open starts the
 * library once, then has Load turn each chosen path into a face whose FreeType half is closed
 * along with the Cairo one. Members already filled are left alone, so a second Open retries only
 * what failed before.
 */
#include "app/render/font_cache.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace mobtown {
namespace {

// A variable that is set but empty counts as unset.
std::string Chosen(const char* variable, const char* debianPath) {
    if (const char* own = std::getenv(variable); own && *own) return own;
    return debianPath;
}

// The face is closed with the Cairo face that uses it.
const cairo_user_data_key_t kFaceKey{};

void CloseFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

}  // namespace

std::string FontCache::TextFontPath() {
    return Chosen("MOBTOWN_FONT", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

std::string FontCache::DisplayFontPath() {
    return Chosen("MOBTOWN_DISPLAY_FONT",
                  "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf");
}

FontCache::~FontCache() {
    if (text_) cairo_font_face_destroy(text_);
    if (display_) cairo_font_face_destroy(display_);
    // Cairo may keep the faces a while; the library stays for the process's life.
}

cairo_font_face_t* FontCache::Load(const std::string& path, std::string& error) {
    std::error_code ec;
    // With `ec`, a lookup that fails gives false here instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "the font " + path +
                " is missing (Debian packages fonts-dejavu-core and "
                "fonts-bebas-neue)";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Once this succeeds, Cairo owns `face` and runs CloseFace when the last reference to the
    // Cairo face goes. On failure the callback was not stored, so `face` is closed by hand, after
    // the Cairo face that uses it.
    if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, CloseFace) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        error = "cannot use the font " + path;
        return nullptr;
    }
    return cairoFace;
}

bool FontCache::Open(std::string& error) {
    if (!library_) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return (error = "FreeType does not start"), false;
        library_ = library;
    }
    if (!text_) text_ = Load(TextFontPath(), error);
    if (!display_) display_ = Load(DisplayFontPath(), error);
    return text_ && display_;
}

}  // namespace mobtown
