#pragma once
// Where people can walk in the city: a grid of square cells over the ground, laid from the
// solid colliders that stand still (buildings, walls, containers, kiosks; anything with a
// body of its own moves and is left out), each grown by a walker's half width. It answers
// the shortest way between two places round what stands there (A* over the cells, eight
// ways, no cutting of corners), drawn tight into straight legs; and whether a straight
// walk between two places stays on free cells. The grid is laid on first use and again
// when the solid colliders change in number (looked at once a second of the run).
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace mobtown {

class NavGrid : public System {
  public:
    static constexpr float kCell = 2;        // metres a side
    static constexpr float kClearance = 0.6f;  // metres kept off a wall by a walker's middle

    explicit NavGrid(Engine& engine) : engine_(engine) {}

    // The way from `from` to `to`: the points to walk to in turn, ending at `to` (or at
    // the free cell nearest it). False, with `path` empty, when no way joins them.
    // `length` is the way's metres.
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& path, float& length);
    // The metres of the shortest way over the cells' centres, with no drawing tight.
    float GridDistance(Vec3 from, Vec3 to);
    bool Walkable(Vec3 at);
    bool StraightWalk(Vec3 from, Vec3 to);
    // The free cells' middles within `radius` of `around`, nearest first.
    std::vector<Vec3> FreeCellsNear(Vec3 around, float radius);
    // Whether a solid collider stands within `metres` of `at`.
    bool NextToWall(Vec3 at, float metres);

  private:
    struct Cell {
        int x = 0, z = 0;
    };
    void Refresh();
    void Lay(int solids);
    bool Inside(Cell c) const { return c.x >= 0 && c.z >= 0 && c.x < width_ && c.z < depth_; }
    bool Free(Cell c) const { return Inside(c) && !blocked_[Index(c)]; }
    // Beyond the grid lies open ground: nothing solid stands there.
    bool Open(Cell c) const { return !Inside(c) || !blocked_[Index(c)]; }
    Cell Clamped(Cell c) const;
    int Index(Cell c) const { return c.z * width_ + c.x; }
    Cell CellOf(Vec3 at) const;
    Vec3 Middle(Cell c) const;
    Cell NearestFree(Cell c) const;
    // A* from one cell to another; the cells of the way, from the goal back.
    bool Search(Cell from, Cell to, std::vector<Cell>& way);

    Engine& engine_;
    int solids_ = -1;  // the solid colliders the grid was laid from
    double counted_ = 0;  // the run's time they were last counted
    Vec3 origin_;      // the corner of cell (0, 0)
    int width_ = 0, depth_ = 0;
    std::vector<uint8_t> blocked_;
    // The search's own marks, kept between searches (and between layings of one size): a
    // cell's marks count only when its stamp is the current search's.
    std::vector<uint32_t> stamp_;
    std::vector<float> cost_;
    std::vector<int> cameFrom_;
    std::vector<uint8_t> closed_;
    uint32_t search_ = 0;
};

}  // namespace mobtown
