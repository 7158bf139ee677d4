#pragma once
// DejaVu Sans from fonts-dejavu-core, opened once per pixel size, and the rendered lines of
// text kept for the next frames: a steady screen renders no text twice.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace mobtown {

struct Color;

class FontCache {
  public:
    // Where Debian puts the font; MOBTOWN_FONT names another file.
    static std::string FontPath();

    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // False with the reason when SDL_ttf or the font cannot be used.
    bool Open(std::string& error);
    // The text drawn in white-on-clear ARGB, wrapped at `wrap` pixels (0: one line); null for
    // an empty text or a failure. The cache owns the surface.
    SDL_Surface* Render(const std::string& text, int size, Color color, int wrap);

    // The width in pixels of the text on one line at `size`; 0 when it cannot be measured.
    int Width(const std::string& text, int size);

  private:
    TTF_Font* Font(int size);

    std::string path_;
    bool ttfStarted_ = false;
    std::map<int, TTF_Font*> fonts_;
    using Key = std::tuple<std::string, int, Uint32, int>;
    std::map<Key, SDL_Surface*> lines_;
    std::map<std::pair<std::string, int>, int> widths_;
};

}  // namespace mobtown
