/*
 * Turns the still solid colliders into a grid of blocked and free cells and answers walking
 * questions from it. The public queries start with Refresh, which may lay the grid anew, so a cell
 * found in one query must not be kept for a later one. FindPath and GridDistance bring both ends
 * to free cells, run Search between them and read the way or the cost it leaves behind; FindPath
 * then straightens the way with StraightWalk. Search writes its marks into members, so two
 * searches on one grid must not overlap.
 */
#include "platform/kits/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "platform/kits/ground_plane.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

// The cost of a slanting step, the square root of two, when a straight step costs 1.
constexpr float kDiagonal = 1.41421356f;
constexpr int kMaxSide = 1024;           // cells along a side at most: 2 km
constexpr int kMaxExpanded = 200000;     // cells one search may close before it gives up
constexpr float kMargin = 8;             // metres of open ground laid round the solids

// A solid collider as the grid reads it: a box on the ground, or a circle.
struct Solid {
    Vec3 at, along;  // its middle and the way its length runs
    float halfLength, halfWidth, radius;
};

// `out` is written only when the answer is true, so callers start it at null. Solids and
// CountSolids share this test, which keeps the count in Refresh in step with what gets laid.
bool IsSolid(const GameObject& object, const Collider*& out) {
    const Collider* collider = object.GetComponent<Collider>();
    if (!collider || !collider->enabled() || collider->isTrigger) return false;
    if (collider->attachedRigidbody()) return false;  // it moves
    out = collider;
    return true;
}

std::vector<Solid> Solids(const Engine& engine) {
    std::vector<Solid> solids;
    engine.ForEachObject([&](GameObject* object) {
        const Collider* collider = nullptr;
        if (!object->activeInHierarchy() || !IsSolid(*object, collider)) return;
        const Vec3 along = ground::Forward(object->rotation());
        // A quarter turn from `along`: when the length runs along +z, (0, 0, 1), the side is +x,
        // (1, 0, 0). The collider's centre is offset in these two directions, so it turns with the
        // object.
        const Vec3 side{along.z, 0, -along.x};
        const Vec3 at = object->position() + side * collider->center.x + along * collider->center.z;
        solids.push_back({at, along, std::fabs(collider->size.z) / 2,
                          std::fabs(collider->size.x) / 2, collider->radius});
    });
    return solids;
}

int CountSolids(const Engine& engine) {
    int count = 0;
    engine.ForEachObject([&](GameObject* object) {
        const Collider* collider = nullptr;
        count += object->activeInHierarchy() && IsSolid(*object, collider);
    });
    return count;
}

}  // namespace

void NavGrid::Refresh() {
    // Three cases go on to count: the first use, a full second gone by, and a clock that has gone
    // back behind the last count, as when a run starts over. Counted at 12.0, calls before 13.0
    // return here.
    if (solids_ >= 0 && engine_.time >= counted_ && engine_.time < counted_ + 1) return;
    counted_ = engine_.time;
    const int solids = CountSolids(engine_);
    if (solids != solids_) Lay(solids);
}

void NavGrid::Lay(int count) {
    solids_ = count;
    const std::vector<Solid> solids = Solids(engine_);
    float minX = 1e9f, minZ = 1e9f, maxX = -1e9f, maxZ = -1e9f;
    for (const Solid& s : solids) {
        // The half diagonal bounds a box however it is turned: halves of 3 and 4 reach 5 metres. A
        // radius above zero makes the solid a circle, here and in the marking below.
        const float reach = s.radius > 0 ? s.radius : std::hypot(s.halfLength, s.halfWidth);
        minX = std::min(minX, s.at.x - reach);
        maxX = std::max(maxX, s.at.x + reach);
        minZ = std::min(minZ, s.at.z - reach);
        maxZ = std::max(maxZ, s.at.z + reach);
    }
    // Without solids the bounds would still be the inside-out start values. Zeroing them gives a
    // small free grid: 16 metres of margin over 2 metre cells is 8 by 8.
    if (solids.empty()) minX = minZ = maxX = maxZ = 0;
    // Rounded up so that the last part of a cell is covered too: solids spanning 31 metres give 47
    // / 2, so 24 cells.
    width_ = static_cast<int>(std::ceil((maxX - minX + 2 * kMargin) / kCell));
    depth_ = static_cast<int>(std::ceil((maxZ - minZ + 2 * kMargin) / kCell));
    // The cap bounds memory and keeps Index well inside an int, at 1024 * 1024 cells. Ground past
    // it counts as off the grid: Open accepts it, Free does not.
    width_ = std::min(width_, kMaxSide);
    depth_ = std::min(depth_, kMaxSide);
    origin_ = {minX - kMargin, 0, minZ - kMargin};
    const size_t cells = static_cast<size_t>(width_) * depth_;
    blocked_.assign(cells, 0);
    for (const Solid& s : solids) {
        const float reach =
            (s.radius > 0 ? s.radius : std::hypot(s.halfLength, s.halfWidth)) + kClearance;
        // A long wall at a slant reaches far less far along x and z than its half diagonal:
        // only the cells its grown box can cover, give or take a cell, are looked at.
        float reachX = reach, reachZ = reach;
        if (s.radius <= 0) {
            const float length = s.halfLength + kClearance, width = s.halfWidth + kClearance;
            const float ax = std::fabs(s.along.x), az = std::fabs(s.along.z);
            // The half extent of a turned box along x. With `along` (0.6, 0, 0.8), a grown half
            // length of 10.6 and half width of 1, it is 6.36 + 0.8 = 7.16, plus one cell.
            reachX = std::min(reach, ax * length + az * width + kCell);
            reachZ = std::min(reach, az * length + ax * width + kCell);
        }
        // These corners may lie off the grid, for instance with the clearance or the cap, so the
        // loops below cut them to it before Index is used.
        const Cell low = CellOf(s.at - Vec3{reachX, 0, reachZ});
        const Cell high = CellOf(s.at + Vec3{reachX, 0, reachZ});
        for (int z = std::max(low.z, 0); z <= std::min(high.z, depth_ - 1); ++z)
            for (int x = std::max(low.x, 0); x <= std::min(high.x, width_ - 1); ++x) {
                // A cell is judged by its middle alone. A circle of radius 1 blocks the cells
                // whose middle is nearer than 1.6 metres.
                const Vec3 d = Middle({x, z}) - s.at;
                bool inside;
                if (s.radius > 0) {
                    inside = ground::Dot(d, d) < (s.radius + kClearance) * (s.radius + kClearance);
                } else {
                    const Vec3 side{s.along.z, 0, -s.along.x};
                    inside = std::fabs(ground::Dot(d, s.along)) < s.halfLength + kClearance &&
                             std::fabs(ground::Dot(d, side)) < s.halfWidth + kClearance;
                }
                // Marks are only set here and not cleared, so overlapping solids can be laid in
                // any order.
                if (inside) blocked_[Index({x, z})] = 1;
            }
    }
}

// Rounds down rather than towards zero: half a metre before the origin gives -0.25 and so cell -1,
// which Inside refuses. A plain cast would give cell 0.
NavGrid::Cell NavGrid::CellOf(Vec3 at) const {
    return {static_cast<int>(std::floor((at.x - origin_.x) / kCell)),
            static_cast<int>(std::floor((at.z - origin_.z) / kCell))};
}

Vec3 NavGrid::Middle(Cell c) const {
    return {origin_.x + (c.x + 0.5f) * kCell, 0, origin_.z + (c.z + 0.5f) * kCell};
}

NavGrid::Cell NavGrid::Clamped(Cell c) const {
    // The inner max keeps the upper bound from falling below the lower one while the grid has no
    // cells, which std::clamp requires.
    return {std::clamp(c.x, 0, std::max(width_ - 1, 0)), std::clamp(c.z, 0, std::max(depth_ - 1, 0))};
}

// The free cell nearest `c` (brought onto the grid) by rings round it; `c` itself when
// none is near.
NavGrid::Cell NavGrid::NearestFree(Cell c) const {
    c = Clamped(c);
    if (Free(c)) return c;
    // Up to 15 rings, 30 metres at this cell size. Within a ring the first free cell in scan order
    // wins, low z and then low x, so nearness is counted in whole rings.
    for (int ring = 1; ring < 16; ++ring)
        for (int dz = -ring; dz <= ring; ++dz)
            for (int dx = -ring; dx <= ring; ++dx) {
                // The inside of the square was looked at by the smaller rings, so only its edge is
                // new.
                if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
                const Cell n{c.x + dx, c.z + dz};
                if (Free(n)) return n;
            }
    // This cell is blocked; Search refuses it, and that is how the callers learn that no way
    // exists.
    return c;
}

bool NavGrid::Walkable(Vec3 at) {
    Refresh();
    return Open(CellOf(at));
}

bool NavGrid::NextToWall(Vec3 at, float metres) {
    Refresh();
    const Cell c = CellOf(at);
    // Rounded up to whole cells and looked at as a square: 3 metres gives a reach of 2, so 5 by 5
    // cells. The blocked cells already include the walker's clearance.
    const int reach = static_cast<int>(std::ceil(metres / kCell));
    for (int dz = -reach; dz <= reach; ++dz)
        for (int dx = -reach; dx <= reach; ++dx) {
            const Cell n{c.x + dx, c.z + dz};
            if (Inside(n) && blocked_[Index(n)]) return true;
        }
    return false;
}

// Walks the cells a straight line crosses, in small steps.
bool NavGrid::StraightWalk(Vec3 from, Vec3 to) {
    Refresh();
    const float length = ground::Distance(from, to);
    // Steps of at most a quarter cell: 7.2 metres takes 15 steps and tests 16 points, both ends
    // among them. At least one step keeps the division below valid when the ends coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / (kCell * 0.25f))));
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        if (!Open(CellOf(from + (to - from) * t))) return false;
    }
    return true;
}

// On success `way` runs from the goal back to the start, and cost_ at the goal holds the cost in
// cells until the next search. On failure `way` is empty.
bool NavGrid::Search(Cell from, Cell to, std::vector<Cell>& way) {
    way.clear();
    if (!Free(from) || !Free(to)) return false;
    // The marks are made for the grid's size at the first search on it; a grid laid again
    // at the same size keeps them, as only marks of the current search count.
    if (stamp_.size() != blocked_.size()) {
        stamp_.assign(blocked_.size(), 0);
        cost_.resize(blocked_.size());
        cameFrom_.resize(blocked_.size());
        closed_.resize(blocked_.size());
        search_ = 0;
    }
    // Raising the number makes all older marks stale without clearing the arrays. When it wraps to
    // 0, old stamps could match again, so they are wiped; 0 stays the value of a cell not yet
    // stamped.
    if (++search_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        search_ = 1;
    }
    // The cost on empty ground: 5 cells across and 2 up take 2 slanting and 3 straight steps,
    // about 5.83. Walls can only add to that, so the first way to reach the goal is a shortest
    // one.
    auto heuristic = [&](Cell c) {
        const int dx = std::abs(c.x - to.x), dz = std::abs(c.z - to.z);
        return static_cast<float>(std::max(dx, dz)) +
               (kDiagonal - 1) * static_cast<float>(std::min(dx, dz));
    };
    using Open = std::pair<float, int>;  // estimate of the whole way, cell
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    const int start = Index(from), goal = Index(to);
    stamp_[start] = search_;
    cost_[start] = 0;
    // No cell has index -1, so it ends the walk back from the goal.
    cameFrom_[start] = -1;
    closed_[start] = 0;
    open.push({heuristic(from), start});
    int expanded = 0;
    while (!open.empty() && expanded < kMaxExpanded) {
        const int at = open.top().second;
        open.pop();
        // A cell is pushed again when a cheaper way to it turns up, and its older entries stay
        // queued. The cheapest comes out first; the rest are dropped here.
        if (closed_[at]) continue;
        closed_[at] = 1;
        ++expanded;
        if (at == goal) {
            for (int c = goal; c >= 0; c = cameFrom_[c]) way.push_back({c % width_, c / width_});
            return true;
        }
        const Cell here{at % width_, at / width_};
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                const Cell next{here.x + dx, here.z + dz};
                if (!Free(next)) continue;
                // No cutting a corner of a wall.
                if (dx && dz && (!Free({here.x + dx, here.z}) || !Free({here.x, here.z + dz})))
                    continue;
                const int n = Index(next);
                const float cost = cost_[at] + (dx && dz ? kDiagonal : 1.0f);
                // On the first touch in this search the cell's old cost means nothing and is not
                // compared. After that, only a strictly cheaper way to a cell still open replaces
                // the old one.
                if (stamp_[n] != search_) {
                    stamp_[n] = search_;
                    closed_[n] = 0;
                } else if (closed_[n] || cost >= cost_[n]) {
                    continue;
                }
                cost_[n] = cost;
                cameFrom_[n] = at;
                open.push({cost + heuristic(next), n});
            }
    }
    // Reached both when the open cells run out and when the limit on closed cells is hit, so false
    // can also mean that the search gave up.
    return false;
}

float NavGrid::GridDistance(Vec3 from, Vec3 to) {
    Refresh();
    std::vector<Cell> way;
    const Cell goal = NearestFree(CellOf(to));
    if (!Search(NearestFree(CellOf(from)), goal, way)) return -1;
    // Read straight after Search, while the goal's cost is still this search's. Ends that share a
    // cell give 0, and -1 is kept for no way.
    return cost_[Index(goal)] * kCell;
}

bool NavGrid::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& path, float& length) {
    Refresh();
    path.clear();
    length = 0;
    std::vector<Cell> way;
    const Cell goal = NearestFree(CellOf(to));
    if (!Search(NearestFree(CellOf(from)), goal, way)) return false;
    std::reverse(way.begin(), way.end());
    // An open `to` is used exactly, even off the grid, where the search itself aimed at a free
    // cell inside.
    const Vec3 end = Open(CellOf(to)) ? to : Middle(goal);
    // Drawn tight: from each corner, on to the farthest cell of the way it walks to straight.
    Vec3 corner = from;
    for (size_t i = 0; i + 1 < way.size() && !StraightWalk(corner, end);) {
        // The next cell is taken without a straight-line test, so each round moves on by at least
        // one cell and the loop ends.
        size_t reach = i + 1;
        while (reach + 1 < way.size() && StraightWalk(corner, Middle(way[reach + 1]))) ++reach;
        corner = Middle(way[reach]);
        path.push_back(corner);
        i = reach;
    }
    path.push_back(end);
    // Measured over the drawn legs from the real start, not taken from the search's cost, which
    // follows cell middles.
    Vec3 last = from;
    for (const Vec3& p : path) {
        length += ground::Distance(last, p);
        last = p;
    }
    return true;
}

std::vector<Vec3> NavGrid::FreeCellsNear(Vec3 around, float radius) {
    Refresh();
    std::vector<Vec3> cells;
    const Cell c = CellOf(around);
    const int reach = static_cast<int>(std::ceil(radius / kCell));
    for (int dz = -reach; dz <= reach; ++dz)
        for (int dx = -reach; dx <= reach; ++dx) {
            const Cell n{c.x + dx, c.z + dz};
            // Open rather than Free, so cells off the grid are offered as well. The radius is
            // measured to the cell's middle.
            if (Open(n) && ground::Distance(Middle(n), around) <= radius)
                cells.push_back(Middle(n));
        }
    std::sort(cells.begin(), cells.end(), [&](Vec3 a, Vec3 b) {
        return ground::DistanceSquared(a, around) < ground::DistanceSquared(b, around);
    });
    return cells;
}

}  // namespace mobtown
