#pragma once
// The ground of the city (what lies flat and stays put: grass, the sea's bed, roads with
// their kerbs and marks, the buildings' shadows; on the minimap the whole map) drawn once
// into square tiles and laid down whole in every frame after, so a frame redraws only
// what moves. A tile belongs to one scale of the view and to one state of the ground: the
// views that use it are settled on a scale step and a whole-pixel centre (`Settle`), so
// the tiles go down at whole-pixel places without resampling, and a tile that is drawn
// again draws the same pixels. The least lately used tiles make room for new ones.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/render/painter.h"
#include "app/render/picture.h"
#include "app/render/world_view.h"

namespace mobtown {

// Puts a view on its nearest scale step and moves its centre by under half a pixel, so
// that the ground's pixels fall on the picture's; only a view with north up, not the
// showroom's, is settled. The picture shifts by at most a few pixels at its edges.
void Settle(WorldView& view);

class GroundTiles {
  public:
    static constexpr int kSide = 512;  // pixels of a tile's side

    // Lays the ground under a settled `view`, drawing the tiles it lacks with `draw`
    // (given the tile's painter and the view of the tile alone). `ground` names the
    // ground's state: a tile drawn for another state is never laid.
    template <typename Draw>
    void Lay(Painter& painter, const WorldView& view, std::uint64_t ground, Draw&& draw) {
        Layout layout = LayOut(view, painter);
        for (int row = layout.firstRow; row <= layout.lastRow; ++row)
            for (int col = layout.firstCol; col <= layout.lastCol; ++col) {
                Tile* tile = Find(layout, ground, col, row);
                if (!tile) {
                    tile = Take(layout, ground, col, row);
                    if (!tile) continue;
                    draw(*tile->painter, TileView(view, col, row));
                }
                Blit(painter, layout, *tile);
            }
    }

    // How many tiles are kept now, and how many pixels of memory they hold.
    size_t count() const { return tiles_.size(); }
    size_t bytes() const { return tiles_.size() * kSide * kSide * 4; }

  private:
    struct Key {
        std::uint64_t ground = 0;
        int step = 0;
        bool map = false;
        int col = 0, row = 0;
        bool operator==(const Key&) const = default;
    };
    struct Tile {
        Picture picture;
        std::unique_ptr<Painter> painter;
        Key key;
        std::uint64_t used = 0;  // the last call that laid it
        bool drawn = false;      // holds the ground of its key
    };
    // The tiles a view covers and where the tile grid lies on the picture.
    struct Layout {
        int step = 0;
        bool map = false;
        double originX = 0, originY = 0;  // where tile (0, 0)'s corner lies on the picture
        int firstCol = 0, lastCol = -1, firstRow = 0, lastRow = -1;
        float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    };

    // Also makes the tiles the room has grown by, all at once: the frames after make none.
    Layout LayOut(const WorldView& view, Painter& like);
    Tile* Find(const Layout& layout, std::uint64_t ground, int col, int row);
    // A tile to draw on: the least lately used (one never drawn first).
    Tile* Take(const Layout& layout, std::uint64_t ground, int col, int row);
    static WorldView TileView(const WorldView& view, int col, int row);
    static void Blit(Painter& painter, const Layout& layout, const Tile& tile);

    std::vector<std::unique_ptr<Tile>> tiles_;
    size_t room_ = 0;  // how many tiles may be kept: twice what the largest view covers
    std::uint64_t calls_ = 0;
};

}  // namespace mobtown
