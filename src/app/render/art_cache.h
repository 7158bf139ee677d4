#pragma once
// The game's SVG art (resources/art/NAME.svg), read once with librsvg and drawn into
// surfaces kept per size and tint: a steady screen draws every picture from memory.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mobtown {

class ArtCache {
  public:
    // The folder of the shipped art.
    static std::string Folder();

    explicit ArtCache(std::string folder = Folder())
        : folder_(std::move(folder)), kept_(kSlots) {}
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
    // Art names are at most this long (see Handle).
    static constexpr size_t kLongestName = 64;
    // Slots of the table of kept surfaces: twice as many as may be kept.
    static constexpr size_t kSlots = 2048;
    // One kept surface: the art's name, size and tint it was drawn for.
    struct Kept {
        std::array<char, kLongestName> name{};
        size_t length = 0;
        int width = 0, height = 0;
        std::uint32_t tint = 0;
        cairo_surface_t* surface = nullptr;  // null while the slot is free
    };
    void* Handle(std::string_view name);  // the read SVG, null when there is none
    void Forget();                        // every kept surface

    std::string folder_;
    std::map<std::string, void*, std::less<>> handles_;
    // An open-addressed table of a fixed size, so that keeping a surface at a new size
    // (the camera zooming) allocates nothing.
    std::vector<Kept> kept_;
    size_t count_ = 0;  // surfaces kept
    size_t bytes_ = 0;  // of their pixels
};

}  // namespace mobtown
