// The ground grid that the traffic and the crowd ask what is near: it never misses a thing
// within the distance asked, wherever the thing stands, laid-out area or not.
#include "platform/kits/ground_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace mobtown {
namespace {

std::set<std::uint32_t> Near(const GroundGrid& grid, Vec3 at, float radius) {
    std::set<std::uint32_t> found;
    grid.ForEachNear(at, radius, [&](std::uint32_t id) { EXPECT_TRUE(found.insert(id).second) << id; });
    return found;
}

TEST(GroundGridTest, FindsEverythingWithinTheDistanceInsideAndOutsideItsArea) {
    GroundGrid grid;
    grid.Lay({-100, 0, -50}, {100, 0, 50}, 16);
    // Points on a lattice that reaches well past the laid-out area on every side.
    std::vector<Vec3> points;
    for (float x = -180; x <= 180; x += 13.5f)
        for (float z = -120; z <= 120; z += 11.25f) points.push_back({x, 0, z});
    for (std::uint32_t i = 0; i < points.size(); ++i) grid.Insert(i, points[i]);
    // Half of them move somewhere else, some far out of the area.
    for (std::uint32_t i = 0; i < points.size(); i += 2) {
        const Vec3 to{points[i].z * 1.7f, 0, -points[i].x * 0.9f};
        grid.Move(i, points[i], to);
        points[i] = to;
    }
    for (const Vec3 at : {Vec3{0, 0, 0}, Vec3{-99, 0, 49}, Vec3{150, 0, -100}, Vec3{-400, 0, 0},
                          Vec3{7.9f, 0, 8.1f}})
        for (const float radius : {0.0f, 5.0f, 17.5f, 60.0f, 1000.0f}) {
            const std::set<std::uint32_t> found = Near(grid, at, radius);
            for (std::uint32_t i = 0; i < points.size(); ++i) {
                const bool within = std::fabs(points[i].x - at.x) <= radius &&
                                    std::fabs(points[i].z - at.z) <= radius;
                if (within) {
                    EXPECT_TRUE(found.count(i)) << i << " missed from " << at.x << "," << at.z;
                }
            }
        }
}

TEST(GroundGridTest, AClearedGridHoldsNothingAndAPointNotFiniteIsInNoCell) {
    GroundGrid grid;
    grid.Lay({0, 0, 0}, {50, 0, 50}, 10);
    grid.Insert(1, {5, 0, 5});
    grid.Insert(2, {NAN, 0, 5});
    grid.Insert(3, {INFINITY, 0, 5});
    EXPECT_EQ(Near(grid, {5, 0, 5}, 1e9f), (std::set<std::uint32_t>{1}));
    EXPECT_TRUE(Near(grid, {NAN, 0, 0}, 10).empty());
    grid.Move(1, {5, 0, 5}, {45, 0, 45});
    EXPECT_TRUE(Near(grid, {5, 0, 5}, 1).empty());
    EXPECT_EQ(Near(grid, {44, 0, 44}, 2), (std::set<std::uint32_t>{1}));
    grid.Clear();
    EXPECT_TRUE(Near(grid, {25, 0, 25}, 1e9f).empty());
    // An area that does not fit the cell budget gets larger cells, and still finds.
    grid.Lay({-1e6f, 0, -1e6f}, {1e6f, 0, 1e6f}, 1);
    grid.InsertArea(7, {10, 0, 10}, {30, 0, 12});
    EXPECT_EQ(Near(grid, {29, 0, 11}, 0), (std::set<std::uint32_t>{7}));
}

}  // namespace
}  // namespace mobtown
