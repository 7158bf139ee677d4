// World poses through the hierarchy. Objects keep their last world pose, and local poses
// are plain fields that anything writes, so every read must still see every write: on the
// object, on any ancestor, and through a change of parent.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/core/engine.h"

namespace mobtown {
namespace {

// The world pose worked out from scratch, level by level.
GameObject::Pose FromScratch(const GameObject& object) {
    GameObject::Pose world{object.localPosition, Quat::FromEuler(object.localEulerAngles)};
    for (const GameObject* up = object.parent(); up; up = up->parent()) {
        const Quat turn = Quat::FromEuler(up->localEulerAngles);
        world.position = up->localPosition + turn.Rotate(world.position);
        world.rotation = turn * world.rotation;
    }
    return world;
}

void ExpectSamePose(const GameObject::Pose& seen, const GameObject::Pose& want) {
    EXPECT_NEAR(seen.position.x, want.position.x, 1e-4f);
    EXPECT_NEAR(seen.position.y, want.position.y, 1e-4f);
    EXPECT_NEAR(seen.position.z, want.position.z, 1e-4f);
    // q and -q are the same turn.
    const float dot = seen.rotation.w * want.rotation.w + seen.rotation.x * want.rotation.x +
                      seen.rotation.y * want.rotation.y + seen.rotation.z * want.rotation.z;
    EXPECT_NEAR(std::fabs(dot), 1, 1e-5f);
}

struct Tree {
    Engine engine{EngineSettings{"/nonexistent"}};
    GameObject* city = engine.CreateObject("City");
    GameObject* block = engine.CreateObject("Block", city);
    GameObject* house = engine.CreateObject("House", block);
    GameObject* other = engine.CreateObject("Other");
};

struct Change {
    const char* what;
    std::function<void(Tree&)> make;
};

TEST(WorldPose, EveryWriteIsSeenAtTheNextRead) {
    const Change changes[] = {
        {"the leaf's own position", [](Tree& t) { t.house->localPosition = {1, 2, 3}; }},
        {"the leaf's own turn", [](Tree& t) { t.house->localEulerAngles.y = 30; }},
        {"the root's position", [](Tree& t) { t.city->localPosition.x += 10; }},
        {"the root's turn", [](Tree& t) { t.city->localEulerAngles = {0, 90, 0}; }},
        {"the middle's tilt", [](Tree& t) { t.block->localEulerAngles.x = 15; }},
        {"the same value written again", [](Tree& t) { t.block->localPosition = t.block->localPosition; }},
        {"a world move of the middle", [](Tree& t) { t.block->SetPosition({-4, 0, 7}); }},
        {"a world turn of the leaf", [](Tree& t) { t.house->SetRotation(Quat::AxisAngle({0, 1, 0}, 200)); }},
        {"a new parent", [](Tree& t) { t.house->SetParent(t.other); }},
        {"the new parent moving", [](Tree& t) { t.other->localPosition = {0, 0, -9}; }},
        {"back under the first parent", [](Tree& t) { t.house->SetParent(t.block); }},
        {"no parent at all", [](Tree& t) { t.house->SetParent(nullptr); }},
    };
    // Read one by one, and in readings (each object checked once a reading), as the
    // physics step reads: a change between two readings is seen by the second.
    for (const bool inReadings : {false, true}) {
        SCOPED_TRACE(inReadings ? "in readings" : "one by one");
        Tree tree;
        tree.city->localPosition = {100, 0, 50};
        tree.block->localPosition = {5, 0, 0};
        tree.block->localEulerAngles = {0, 45, 0};
        tree.house->localPosition = {0, 0, 2};
        tree.other->localEulerAngles = {0, -60, 0};
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            std::optional<PoseReading> reading;
            if (inReadings) reading.emplace();
            // Read the whole chain first, so each one has a pose kept from before the change.
            for (GameObject* o : {tree.city, tree.block, tree.house, tree.other}) (void)o->pose();
            const std::uint64_t before = tree.house->poseStamp();
            const GameObject::Pose was = tree.house->pose();
            reading.reset();
            change.make(tree);
            if (inReadings) reading.emplace();
            for (GameObject* o : {tree.house, tree.block, tree.city, tree.other}) {
                ExpectSamePose(o->pose(), FromScratch(*o));
                EXPECT_EQ(o->position(), o->pose().position);
            }
            // The stamp moves exactly when the pose may have: a reader that skips work on
            // an unchanged stamp skips nothing it needed.
            const GameObject::Pose now = tree.house->pose();
            if (!(now.position == was.position)) {
                EXPECT_NE(tree.house->poseStamp(), before);
            }
        }
    }
}

TEST(WorldPose, UnchangedObjectsKeepTheirStamp) {
    Tree tree;
    tree.house->localPosition = {1, 0, 0};
    const std::uint64_t stamp = tree.house->poseStamp();
    tree.other->localPosition = {3, 0, 0};  // not its ancestor
    EXPECT_EQ(tree.house->poseStamp(), stamp);
    tree.city->localEulerAngles.y = 10;
    EXPECT_NE(tree.house->poseStamp(), stamp);
}

TEST(WorldPose, AParentMadeAnewIsNotMistakenForTheOldOne) {
    Tree tree;
    tree.house->localPosition = {1, 0, 0};
    tree.house->SetParent(tree.other);
    (void)tree.house->pose();
    // The old parent goes; new objects may take its memory.
    tree.engine.Destroy(tree.other);
    tree.engine.Step(1.0f / 60);  // the frame's end frees what was destroyed
    GameObject* leaf = tree.engine.CreateObject("Leaf");
    leaf->localPosition = {1, 0, 0};
    (void)leaf->pose();
    for (int i = 0; i < 8; ++i) {
        GameObject* parent = tree.engine.CreateObject("Parent");
        parent->localPosition = {static_cast<float>(i), 0, 0};
        leaf->SetParent(parent);
        EXPECT_EQ(leaf->position(), (Vec3{1.0f + i, 0, 0}));
        leaf->SetParent(nullptr);
        tree.engine.Destroy(parent);
        tree.engine.Step(1.0f / 60);  // the frame's end frees what was destroyed
    }
}

}  // namespace
}  // namespace mobtown
