/*
 * Files ids into square ground cells, stored row by row in one flat array. Lay has to come first,
 * since with no cells an insert does nothing. Inserts note each cell they start filling in used_,
 * so Clear empties those alone and keeps the layout.
 */
#include "platform/kits/ground_grid.h"

#include <algorithm>

namespace mobtown {
namespace {
constexpr int kMaxCells = 16384;
}

void GroundGrid::Lay(Vec3 min, Vec3 max, float cell) {
    minX_ = std::isfinite(min.x) ? min.x : 0;
    minZ_ = std::isfinite(min.z) ? min.z : 0;
    const float width = std::isfinite(max.x) ? std::max(max.x - minX_, 0.0f) : 0;
    const float depth = std::isfinite(max.z) ? std::max(max.z - minZ_, 0.0f) : 0;
    // A 1000 m square in 5 m cells needs 201 * 201 = 40401, so cells grow to 10 m: 101 * 101 =
    // 10201 fits.
    cell_ = std::isfinite(cell) && cell > 0 ? cell : 1;
    // Larger cells until the area fits the cell budget.
    while ((width / cell_ + 1) * (depth / cell_ + 1) > kMaxCells) cell_ *= 2;
    columns_ = static_cast<int>(width / cell_) + 1;
    rows_ = static_cast<int>(depth / cell_) + 1;
    cells_.assign(static_cast<size_t>(columns_) * rows_, {});
    used_.clear();
}

void GroundGrid::Clear() {
    for (int cell : used_) cells_[cell].clear();
    used_.clear();
}

int GroundGrid::CellOf(Vec3 at) const {
    if (cells_.empty() || !std::isfinite(at.x) || !std::isfinite(at.z)) return -1;
    return Row(at.z) * columns_ + Column(at.x);
}

void GroundGrid::Insert(std::uint32_t id, Vec3 at) {
    const int cell = CellOf(at);
    if (cell < 0) return;
    if (cells_[cell].empty()) used_.push_back(cell);
    cells_[cell].push_back(id);
}

void GroundGrid::InsertArea(std::uint32_t id, Vec3 min, Vec3 max) {
    if (cells_.empty() || !std::isfinite(min.x) || !std::isfinite(min.z) ||
        !std::isfinite(max.x) || !std::isfinite(max.z))
        return;
    for (int z = Row(min.z); z <= Row(max.z); ++z)
        for (int x = Column(min.x); x <= Column(max.x); ++x) {
            const int cell = z * columns_ + x;
            if (cells_[cell].empty()) used_.push_back(cell);
            cells_[cell].push_back(id);
        }
}

// `from` must lie in the cell that holds the id, or the old entry stays and the id is in two
// cells.
void GroundGrid::Move(std::uint32_t id, Vec3 from, Vec3 to) {
    const int was = CellOf(from), now = CellOf(to);
    if (was == now) return;
    if (was >= 0) {
        std::vector<std::uint32_t>& ids = cells_[was];
        const auto it = std::find(ids.begin(), ids.end(), id);
        // The last id fills the gap, so order within a cell is not kept.
        if (it != ids.end()) {
            *it = ids.back();
            ids.pop_back();
        }
    }
    Insert(id, to);
}

}  // namespace mobtown
