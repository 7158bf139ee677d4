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

TEST(Geometry2D, OverlapTable) {
    struct Case {
        const char* name;
        Shape2D a, b;
        bool overlap;
    };
    const std::vector<Case> cases = {
        {"circles apart", Round(0, 0, 1), Round(2.5f, 0, 1), false},
        {"circles touching", Round(0, 0, 1), Round(0, 2, 1), true},
        {"circles overlapping", Round(0, 0, 1), Round(1, 1, 1), true},
        {"boxes side by side, touching", Box(0, 0, 1, 1), Box(2, 0, 1, 1), true},
        {"boxes just apart", Box(0, 0, 1, 1), Box(2.01f, 0, 1, 1), false},
        {"box inside box", Box(0, 0, 3, 3), Box(0.5f, 0.5f, 0.5f, 0.5f, 30), true},
        {"45 degree diamonds whose bounds overlap but which do not", Box(0, 0, 0.5f, 0.5f, 45),
         Box(0.9f, 0.9f, 0.5f, 0.5f, 45), false},
        {"45 degree diamonds overlapping", Box(0, 0, 0.5f, 0.5f, 45),
         Box(0.6f, 0.6f, 0.5f, 0.5f, 45), true},
        {"thin diagonal bar passing beside a small box", Box(0, 0, 2, 0.1f, 45),
         Box(1, -1, 0.1f, 0.1f), false},
        {"thin diagonal bar crossing a small box", Box(0, 0, 2, 0.1f, 45), Box(1, 1, 0.1f, 0.1f),
         true},
        {"crossed bars", Box(0, 0, 3, 0.2f), Box(0, 0, 3, 0.2f, 90), true},
        {"circle off a box corner", Box(0, 0, 1, 1), Round(1.5f, 1.5f, 0.6f), false},
        {"circle over a box corner", Box(0, 0, 1, 1), Round(1.5f, 1.5f, 0.75f), true},
        {"circle touching a box side", Box(0, 0, 1, 1), Round(1.5f, 0, 0.5f), true},
        {"circle just off a box side", Box(0, 0, 1, 1), Round(1.5f, 0, 0.49f), false},
        {"circle inside a box", Box(0, 0, 1, 1), Round(0.2f, -0.3f, 0.1f), true},
        {"circle in the corner a turned box leaves free", Box(0, 0, 1, 1, 45),
         Round(0.9f, 0.9f, 0.1f), false},
        {"circle reaching into a turned box from that corner", Box(0, 0, 1, 1, 45),
         Round(0.9f, 0.9f, 0.3f), true},
        {"circle beyond a turned box's tip", Box(0, 0, 1, 1, 45), Round(1.9f, 0, 0.45f), false},
        {"circle over a turned box's tip", Box(0, 0, 1, 1, 45), Round(1.9f, 0, 0.5f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlap);
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlap);
    }
}

TEST(Geometry2D, LocalShapesFollowTheObjectsPoseIntoTheWorld) {
    const Shape2D box = ToWorld(Box(1, 0, 2, 0.5f, 10), {5, 5}, 90);
    const auto& placed = std::get<OrientedBox>(box);
    EXPECT_NEAR(placed.center.x, 5, 1e-5f);
    EXPECT_NEAR(placed.center.y, 6, 1e-5f);
    EXPECT_FLOAT_EQ(placed.angle, 100);
    EXPECT_EQ(placed.halfSize, (Vec2{2, 0.5f}));

    const Shape2D circle = ToWorld(Round(0, 2, 0.3f), {1, 1}, 180);
    const auto& moved = std::get<Circle>(circle);
    EXPECT_NEAR(moved.center.x, 1, 1e-5f);
    EXPECT_NEAR(moved.center.y, -1, 1e-5f);
    EXPECT_FLOAT_EQ(moved.radius, 0.3f);
}

TEST(Geometry2D, SegmentOnATurningWheelMeetsAFixedPointer) {
    // A segment's trigger sits near the rim, straight up from the hub; the pointer is fixed
    // at the top. Only turns that bring the segment under the pointer make them overlap.
    const Shape2D segment = Box(0, 3, 0.4f, 0.8f);
    const Shape2D pointer = Round(0, 3.2f, 0.2f);
    struct Case {
        float wheelAngle;
        bool underPointer;
    };
    for (const Case& c : std::vector<Case>{{0, true},
                                           {5, true},
                                           {-5, true},
                                           {22.5f, false},
                                           {90, false},
                                           {180, false},
                                           {360, true}}) {
        SCOPED_TRACE(c.wheelAngle);
        EXPECT_EQ(Overlaps(ToWorld(segment, {0, 0}, c.wheelAngle), pointer), c.underPointer);
    }
}

}  // namespace
}  // namespace mobtown
