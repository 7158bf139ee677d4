/*
 * Reads each SVG once and keeps its handle, then draws it either straight onto a caller's context
 * or into a tinted surface kept for later calls. Surface looks in a hash table keyed by name, size
 * and tint, and goes to Handle, DrawDocument and Multiply only on a miss. When a new surface would
 * pass a limit, Forget empties the whole table but leaves the read SVGs in place.
 */
#include "app/render/art_cache.h"

#include <librsvg/rsvg.h>

#include <algorithm>

namespace mobtown {
namespace {
// Sizes change while the camera zooms: past this many kept surfaces, or this many bytes of
// their pixels, the cache starts afresh.
constexpr size_t kMaxSurfaces = 1024;
constexpr size_t kMaxBytes = size_t{256} << 20;
// A surface of the largest size takes 4096 * 4096 * 4 bytes, or 64 MiB, so four of them fill
// kMaxBytes exactly and a fifth empties the cache.
constexpr int kMaxSide = 4096;

// Every pixel's colour times the tint; premultiplied pixels stay premultiplied.
void Multiply(cairo_surface_t* surface, std::uint32_t tint) {
    const unsigned tr = tint >> 24, tg = (tint >> 16) & 0xFF, tb = (tint >> 8) & 0xFF,
                   ta = tint & 0xFF;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int w = cairo_image_surface_get_width(surface),
              h = cairo_image_surface_get_height(surface);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            // Colours take the tint's alpha too, or they could exceed the new alpha. Opaque white
            // under tint 0xFF000080 gives a = 128, r = 255 * 255 * 128 / 65025 = 128, g = b = 0.
            const unsigned a = (p >> 24) * ta / 255, r = ((p >> 16) & 0xFF) * tr * ta / 65025,
                           g = ((p >> 8) & 0xFF) * tg * ta / 65025,
                           b = (p & 0xFF) * tb * ta / 65025;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
}

// The art drawn to a box of w x h at the origin as it is laid out: stretched, so a bar or
// a panel fills the box it is given.
void DrawDocument(RsvgHandle* handle, cairo_t* cr, double w, double h) {
    double naturalW = 0, naturalH = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &naturalW, &naturalH) && naturalW > 0 &&
        naturalH > 0) {
        // Each axis has its own scale: a 100 x 100 drawing in a 200 x 50 box is scaled by 2 and
        // 0.5.
        cairo_scale(cr, w / naturalW, h / naturalH);
        const RsvgRectangle natural{0, 0, naturalW, naturalH};
        rsvg_handle_render_document(handle, cr, &natural, nullptr);
    } else {
        const RsvgRectangle box{0, 0, w, h};
        rsvg_handle_render_document(handle, cr, &box, nullptr);
    }
}

}  // namespace

std::string ArtCache::Folder() {
    return std::string(MOBTOWN_ROOT) + "/resources/art";
}

ArtCache::~ArtCache() {
    Forget();
    for (auto& [name, handle] : handles_)
        if (handle) g_object_unref(handle);
}

void* ArtCache::Handle(std::string_view name) {
    if (auto it = handles_.find(name); it != handles_.end()) return it->second;
    // Art names are plain words: nothing outside the art folder can be named.
    const bool plain =
        !name.empty() && name.size() <= kLongestName && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
    RsvgHandle* handle = nullptr;
    if (plain) {
        const std::string path = folder_ + "/" + std::string(name) + ".svg";
        handle = rsvg_handle_new_from_file(path.c_str(), nullptr);
    }
    // Failures are kept as null, so a missing or refused name is not tried again on later calls.
    handles_.emplace(std::string(name), handle);
    return handle;
}

bool ArtCache::Render(std::string_view name, cairo_t* cr, double x, double y, double w,
                      double h) {
    auto* handle = static_cast<RsvgHandle*>(Handle(name));
    if (!handle) return false;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    DrawDocument(handle, cr, w, h);
    cairo_restore(cr);
    return true;
}

void ArtCache::Forget() {
    // This drops the cache's references, so a pointer from an earlier Surface call may dangle
    // after a later one.
    for (Kept& kept : kept_)
        if (kept.surface) {
            cairo_surface_destroy(kept.surface);
            kept = Kept{};
        }
    count_ = 0;
    bytes_ = 0;
}

cairo_surface_t* ArtCache::Surface(std::string_view name, int width, int height,
                                   std::uint32_t tint) {
    // Clamping comes before hashing, so a width of 5000 shares the entry of 4096, and zero or less
    // becomes 1.
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    if (name.size() > kLongestName) return nullptr;
    static_assert(kMaxSurfaces < kSlots, "a free slot always ends a search");
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
    for (const char c : name) mix(static_cast<unsigned char>(c));
    mix(static_cast<std::uint64_t>(width));
    mix(static_cast<std::uint64_t>(height));
    mix(tint);
    size_t slot = hash % kSlots;
    // The hash only picks where to start; the full key decides a match. Entries are never removed
    // singly, so a free slot proves the key is absent.
    for (; kept_[slot].surface; slot = (slot + 1) % kSlots) {
        const Kept& kept = kept_[slot];
        if (kept.width == width && kept.height == height && kept.tint == tint &&
            std::string_view(kept.name.data(), kept.length) == name)
            return kept.surface;
    }
    auto* handle = static_cast<RsvgHandle*>(Handle(name));
    if (!handle) return nullptr;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (count_ >= kMaxSurfaces || bytes_ + bytes > kMaxBytes) {
        Forget();
        // The table is now empty, so the entry must go in its home slot. Left at the old probed
        // slot, it could sit behind a free one and never be found.
        slot = hash % kSlots;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    DrawDocument(handle, cr, width, height);
    cairo_destroy(cr);
    if (tint != 0xFFFFFFFFu) Multiply(surface, tint);
    Kept& kept = kept_[slot];
    std::copy(name.begin(), name.end(), kept.name.begin());
    kept.length = name.size();
    kept.width = width;
    kept.height = height;
    kept.tint = tint;
    kept.surface = surface;
    ++count_;
    bytes_ += bytes;
    // The cache keeps ownership; the caller must not destroy the surface.
    return surface;
}

}  // namespace mobtown
