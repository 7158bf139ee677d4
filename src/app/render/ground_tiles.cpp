#include "app/render/ground_tiles.h"

#include <cmath>
#include <string>

#include "app/render/world_view.h"

namespace mobtown {
namespace {

// Scale steps per doubling of the scale: a step is half a percent, so the chase camera's
// zoom moves in steps a player does not see (the picture's edge moves by about 3 pixels).
constexpr double kStepsPerDoubling = 128;

}  // namespace

void Settle(WorldView& view) {
    if (view.showroom || view.up.x != 0 || view.up.y != 1 || !(view.pixelsPerMetre > 0)) return;
    const double step = std::round(std::log2(view.pixelsPerMetre) * kStepsPerDoubling);
    const double scale = std::exp2(step / kStepsPerDoubling);
    const double midX = view.box.x + view.box.w / 2.0, midY = view.box.y + view.box.h / 2.0;
    // Ground point (x, z) shows at (x * scale + originX, -z * scale + originY): whole
    // pixels for the tile grid to start on.
    const double originX = std::round(midX - view.centre.x * scale);
    const double originY = std::round(midY + view.centre.y * scale);
    view.pixelsPerMetre = static_cast<float>(scale);
    view.centre = {static_cast<float>((midX - originX) / scale),
                   static_cast<float>((originY - midY) / scale)};
    view.scaleStep = static_cast<int>(step);
    view.settled = true;
}

GroundTiles::Layout GroundTiles::LayOut(const WorldView& view, Painter& like) {
    Layout l;
    l.step = view.scaleStep;
    l.map = view.minimap;
    const double scale = view.pixelsPerMetre;
    l.originX = std::round(view.box.x + view.box.w / 2.0 - view.centre.x * scale);
    l.originY = std::round(view.box.y + view.box.h / 2.0 + view.centre.y * scale);
    l.firstCol = static_cast<int>(std::floor((view.box.x - l.originX) / kSide));
    l.lastCol = static_cast<int>(std::ceil((view.box.x + view.box.w - l.originX) / kSide)) - 1;
    l.firstRow = static_cast<int>(std::floor((view.box.y - l.originY) / kSide));
    l.lastRow = static_cast<int>(std::ceil((view.box.y + view.box.h - l.originY) / kSide)) - 1;
    l.clipX = view.box.x;
    l.clipY = view.box.y;
    l.clipW = view.box.w;
    l.clipH = view.box.h;
    const size_t covered = static_cast<size_t>(std::max(0, l.lastCol - l.firstCol + 1)) *
                           static_cast<size_t>(std::max(0, l.lastRow - l.firstRow + 1));
    // Room for the view at two scale steps (the chase camera's zoom going to and fro
    // across a step) and the minimap's few.
    room_ = std::max(room_, 2 * covered + 4);
    while (tiles_.size() < room_) {
        auto made = std::make_unique<Tile>();
        std::string error;
        if (!made->picture.Make(kSide, kSide, error)) {
            room_ = tiles_.size();  // no memory for more: do with those there are
            break;
        }
        made->painter = std::make_unique<Painter>(made->picture, like.fonts(), like.art());
        tiles_.push_back(std::move(made));
    }
    ++calls_;
    return l;
}

GroundTiles::Tile* GroundTiles::Find(const Layout& layout, std::uint64_t ground, int col, int row) {
    const Key key{ground, layout.step, layout.map, col, row};
    for (const auto& tile : tiles_)
        if (tile->drawn && tile->key == key) {
            tile->used = calls_;
            return tile.get();
        }
    return nullptr;
}

GroundTiles::Tile* GroundTiles::Take(const Layout& layout, std::uint64_t ground, int col, int row) {
    Tile* tile = nullptr;
    for (const auto& kept : tiles_)
        if (kept->used != calls_ && (!tile || kept->used < tile->used)) tile = kept.get();
    if (!tile) return nullptr;
    tile->key = {ground, layout.step, layout.map, col, row};
    tile->used = calls_;
    tile->drawn = true;
    tile->painter->ClearClip();
    return tile;
}

WorldView GroundTiles::TileView(const WorldView& view, int col, int row) {
    WorldView tile = view;
    const double scale = view.pixelsPerMetre;
    tile.box = {0, 0, static_cast<float>(kSide), static_cast<float>(kSide)};
    tile.centre = {static_cast<float>((col * kSide + kSide / 2.0) / scale),
                   static_cast<float>(-(row * kSide + kSide / 2.0) / scale)};
    tile.opensOver = false;
    return tile;
}

void GroundTiles::Blit(Painter& painter, const Layout& layout, const Tile& tile) {
    const double x = layout.originX + tile.key.col * kSide, y = layout.originY + tile.key.row * kSide;
    const double left = std::max<double>(x, layout.clipX), top = std::max<double>(y, layout.clipY);
    const double right = std::min<double>(x + kSide, layout.clipX + layout.clipW);
    const double bottom = std::min<double>(y + kSide, layout.clipY + layout.clipH);
    if (right <= left || bottom <= top) return;
    cairo_t* cr = painter.cairo();
    cairo_save(cr);
    // The tile is opaque: copied as it is, at whole pixels.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, tile.picture.surface(), x, y);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace mobtown
