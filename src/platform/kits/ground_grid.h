#pragma once
// Square cells over the ground (x, z), each holding the numbers of the things standing in
// it, so a question about what is near a point looks at a few cells rather than at every
// thing. Points outside the laid-out area fall in its border cells, which a search
// reaching the border looks at too, so nothing is ever missed; only how much is looked at
// depends on the layout.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace mobtown {

class GroundGrid {
  public:
    // Cells of `cell` metres over the square from `min` to `max` (at most some sixteen
    // thousand cells: a larger area gets larger cells). Empties the grid.
    void Lay(Vec3 min, Vec3 max, float cell);
    void Clear();
    // A thing at a point that is not finite is in no cell, and no search finds it.
    void Insert(std::uint32_t id, Vec3 at);
    void Move(std::uint32_t id, Vec3 from, Vec3 to);
    // A thing that covers the rectangle from `min` to `max`: in every cell it meets. One
    // that is not finite is in none.
    void InsertArea(std::uint32_t id, Vec3 min, Vec3 max);

    // Calls `visit(id)` for every thing in a cell that meets the square of half-side
    // `radius` round `at` (and maybe a few more), each once.
    template <class F>
    void ForEachNear(Vec3 at, float radius, F&& visit) const {
        if (cells_.empty() || !std::isfinite(at.x) || !std::isfinite(at.z)) return;
        if (!(radius >= 0)) radius = INFINITY;  // no bound given: every cell
        const int x0 = Column(at.x - radius), x1 = Column(at.x + radius);
        const int z0 = Row(at.z - radius), z1 = Row(at.z + radius);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                for (std::uint32_t id : cells_[static_cast<size_t>(z) * columns_ + x]) visit(id);
    }

  private:
    int Column(float x) const { return Index(x - minX_, columns_); }
    int Row(float z) const { return Index(z - minZ_, rows_); }
    // The cell `offset` metres in, held to the grid. Rounded down by hand: the answer is
    // the same as from std::floor, which costs a call on a plain x86-64 build.
    int Index(float offset, int count) const {
        const float at = offset / cell_;
        return !(at >= 1) ? 0 : at >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(at);
    }
    // -1 for a point that is not finite.
    int CellOf(Vec3 at) const;

    float minX_ = 0, minZ_ = 0, cell_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<std::vector<std::uint32_t>> cells_;
    std::vector<int> used_;  // cells that may hold something, to empty them quickly
};

}  // namespace mobtown
