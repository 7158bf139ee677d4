#include "app/render/font_cache.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/render/painter.h"

namespace mobtown {
namespace {
// Texts change (counters, timers): past this many kept lines the cache starts afresh.
constexpr size_t kMaxLines = 2048;
}  // namespace

std::string FontCache::FontPath() {
    if (const char* own = std::getenv("MOBTOWN_FONT"); own && *own) return own;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

FontCache::~FontCache() {
    for (auto& [key, surface] : lines_) SDL_FreeSurface(surface);
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

bool FontCache::Open(std::string& error) {
    path_ = FontPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) {
        error = "the font " + path_ + " is missing (Debian package fonts-dejavu-core)";
        return false;
    }
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            error = std::string("SDL_ttf does not start: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    if (!Font(16)) {
        error = "cannot open the font " + path_ + ": " + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* FontCache::Font(int size) {
    if (auto it = fonts_.find(size); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path_.c_str(), size);
    if (!font) return nullptr;
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    fonts_[size] = font;
    return font;
}

int FontCache::Width(const std::string& text, int size) {
    auto key = std::make_pair(text, size);
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    TTF_Font* font = ttfStarted_ && size >= 4 ? Font(size) : nullptr;
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    if (widths_.size() >= kMaxLines) widths_.clear();
    widths_.emplace(std::move(key), w);
    return w;
}

SDL_Surface* FontCache::Render(const std::string& text, int size, Color color, int wrap) {
    if (text.empty() || size < 4 || !ttfStarted_) return nullptr;
    const Uint32 packed = (Uint32(color.r) << 24) | (Uint32(color.g) << 16) |
                          (Uint32(color.b) << 8) | Uint32(color.a);
    Key key{text, size, packed, wrap};
    if (auto it = lines_.find(key); it != lines_.end()) return it->second;
    TTF_Font* font = Font(size);
    if (!font) return nullptr;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Surface* rendered = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c, wrap)
                                     : TTF_RenderUTF8_Blended(font, text.c_str(), c);
    if (!rendered) return nullptr;
    if (lines_.size() >= kMaxLines) {
        for (auto& [k, surface] : lines_) SDL_FreeSurface(surface);
        lines_.clear();
    }
    SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_BLEND);
    lines_.emplace(std::move(key), rendered);
    return rendered;
}

}  // namespace mobtown
