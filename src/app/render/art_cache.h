#pragma once
// The game's SVG art (resources/art/NAME.svg), read once with librsvg and drawn into
// surfaces kept per size and tint: a steady screen draws every picture from memory.
#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace mobtown {

class ArtCache {
  public:
    // The folder of the shipped art.
    static std::string Folder();

    explicit ArtCache(std::string folder = Folder()) : folder_(std::move(folder)) {}
    ~ArtCache();
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;

    // The art `name` drawn at width x height pixels and multiplied by `tint` (0xRRGGBBAA,
    // white keeps its colours); null when there is no such art or it cannot be read.
    cairo_surface_t* Surface(std::string_view name, int width, int height, std::uint32_t tint);
    // Draws the art `name` straight onto `cr`, filling the box (x, y, w, h) of its current
    // space, for art too big to keep: only what the clip lets through is drawn. False when
    // there is no such art.
    bool Render(std::string_view name, cairo_t* cr, double x, double y, double w, double h);

  private:
    struct Key {
        std::string name;
        int width, height;
        std::uint32_t tint;
    };
    struct Probe {
        std::string_view name;
        int width, height;
        std::uint32_t tint;
    };
    struct Order {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return std::tuple(std::string_view(a.name), a.width, a.height, a.tint) <
                   std::tuple(std::string_view(b.name), b.width, b.height, b.tint);
        }
    };
    void* Handle(std::string_view name);  // the read SVG, null when there is none

    std::string folder_;
    std::map<std::string, void*, std::less<>> handles_;
    std::map<Key, cairo_surface_t*, Order> surfaces_;
    size_t bytes_ = 0;  // of the kept surfaces' pixels
};

}  // namespace mobtown
