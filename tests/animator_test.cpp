// Animator states that move their object: poses played from where the object stood when
// the animator first played, held at the last key, only while enabled and in game time;
// triggers that change the state start the new one from its beginning.
#include "platform/ui/animator.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

constexpr float kFrame = 1.0f / 60;

// A door at (10, 0, 20) turned 90° that slides 4 m over 2 s and then swings 90° in
// 1 s when it is told to; its animator is off until a test enables it.
constexpr const char* kDoor = R"({"scene": "Door", "objects": [
  {"name": "Door", "position": [10, 0, 20], "rotation": [0, 90, 0], "components": [
    {"type": "Animator", "enabled": false, "state": "Opening",
     "states": [{"name": "Opening", "poses": [{"time": 0}, {"time": 2, "position": [4, 0, 0]}]},
                {"name": "Swinging", "poses": [{"time": 0, "position": [4, 0, 0]},
                                               {"time": 1, "position": [4, 0, 0], "rotation": [0, 90, 0]}]},
                {"name": "Still"}],
     "transitions": [{"from": "Opening", "trigger": "Swing", "to": "Swinging"},
                     {"trigger": "Stop", "to": "Still"}]}]}]})";

class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ParseResult parsed = ParseText(kDoor, "door.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        const std::vector<std::string> errors = engine.Build(*parsed.blueprint, nullptr, true);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        door = engine.FindPath("/Door");
        ASSERT_TRUE(door);
        animator = door->GetComponent<Animator>();
        ASSERT_TRUE(animator);
    }
    void Seconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) engine.Step(kFrame);
    }
    void ExpectAt(Vec3 position, float yaw) const {
        EXPECT_NEAR(door->localPosition.x, position.x, 1e-3f);
        EXPECT_NEAR(door->localPosition.y, position.y, 1e-3f);
        EXPECT_NEAR(door->localPosition.z, position.z, 1e-3f);
        EXPECT_TRUE(SameRotation(door->rotation(), Quat::FromEuler({0, yaw, 0}), 1e-3f))
            << door->eulerAngles().y << " degrees, not " << yaw;
    }

    Engine engine{EngineSettings{"/nonexistent"}};
    GameObject* door = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, AStateMovesItsObjectFromWhereItStoodAndHoldsItAtTheLastKey) {
    Seconds(1);
    ExpectAt({10, 0, 20}, 90);  // off, it moves nothing
    animator->SetEnabled(true);
    ExpectAt({10, 0, 20}, 90);
    Seconds(0.5f);
    ExpectAt({11, 0, 20}, 90);  // a quarter of the way
    Seconds(1.5f);
    ExpectAt({14, 0, 20}, 90);
    Seconds(3);
    ExpectAt({14, 0, 20}, 90);  // held open
    EXPECT_EQ(animator->state(), "Opening");
}

TEST_F(AnimatorTest, ItPlaysOnlyWhileEnabledAndInGameTime) {
    animator->SetEnabled(true);
    Seconds(1);
    ExpectAt({12, 0, 20}, 90);
    animator->SetEnabled(false);
    Seconds(1);
    ExpectAt({12, 0, 20}, 90);
    animator->SetEnabled(true);  // on again, it goes on from where it was
    engine.timeScale = 0;
    Seconds(1);
    ExpectAt({12, 0, 20}, 90);
    engine.timeScale = 2;
    Seconds(0.5f);
    ExpectAt({14, 0, 20}, 90);
}

TEST_F(AnimatorTest, ATriggerStartsTheStateItLeadsToFromItsBeginning) {
    animator->SetEnabled(true);
    Seconds(2);
    animator->SetTrigger("Open");  // no transition takes it
    EXPECT_EQ(animator->state(), "Opening");
    animator->SetTrigger("Swing");
    EXPECT_EQ(animator->state(), "Swinging");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0);
    Seconds(0.5f);
    ExpectAt({14, 0, 20}, 135);  // the turn is on top of the door's own
    Seconds(1);
    ExpectAt({14, 0, 20}, 180);
    animator->SetTrigger("Stop");  // from any state; a state without poses holds
    Seconds(1);
    ExpectAt({14, 0, 20}, 180);
    animator->Play("Opening");
    ExpectAt({10, 0, 20}, 90);  // its rest pose is where it first stood
}

}  // namespace
}  // namespace mobtown
