/*
 * Checks that ToWorld turns a shape's local center by the object's angle in degrees, then adds its
 * position, leaving sizes alone.
 */
#include "platform/physics/geometry2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mobtown {
namespace {

OrientedBox Box(float x, float y, float hx, float hy, float angle = 0) {
    return {{x, y}, {hx, hy}, angle};
}
Circle Round(float x, float y, float r) {
    return {{x, y}, r};
}

TEST(Geometry2D, LocalShapesFollowTheObjectsPoseIntoTheWorld) {
    // (1, 0) turned by 90 is (0, 1), plus (5, 5) gives (5, 6). The angles add up: 10 + 90 = 100.
    const Shape2D box = ToWorld(Box(1, 0, 2, 0.5f, 10), {5, 5}, 90);
    const auto& placed = std::get<OrientedBox>(box);
    EXPECT_NEAR(placed.center.x, 5, 1e-5f);
    EXPECT_NEAR(placed.center.y, 6, 1e-5f);
    EXPECT_FLOAT_EQ(placed.angle, 100);
    EXPECT_EQ(placed.halfSize, (Vec2{2, 0.5f}));

    // (0, 2) turned by 180 is (0, -2), plus (1, 1) gives (1, -1).
    const Shape2D circle = ToWorld(Round(0, 2, 0.3f), {1, 1}, 180);
    const auto& moved = std::get<Circle>(circle);
    EXPECT_NEAR(moved.center.x, 1, 1e-5f);
    EXPECT_NEAR(moved.center.y, -1, 1e-5f);
    EXPECT_FLOAT_EQ(moved.radius, 0.3f);
}

}  // namespace
}  // namespace mobtown
