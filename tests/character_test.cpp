// The character on foot as a player feels it: it walks where the stick points as the
// picture shows the ground (a view that turns turns the stick with it), runs past 0.7,
// cannot walk through a wall, and the rig follows it; the HUD's stick gives nothing while
// the HUD is hidden.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/character.h"
#include "platform/kits/ground_plane.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

constexpr float kFrame = 1.0f / 60;

class CharacterTest : public ::testing::Test {
  protected:
    CharacterTest() {
        rig = engine.CreateObject("Rig");
        rig->localEulerAngles = {0, 90, 0};  // the camera looks along +x
        player = engine.CreateObject("Player");
        body = player->AddComponent<Rigidbody>();
        body->mass = 80;
        body->freezeRotation = true;
        player->AddComponent<Collider>()->radius = 0.4f;
        legs = player->AddComponent<CharacterMovement>();
        legs->view = rig;
    }
    void Walk(Vec2 stick, float seconds) {
        for (int i = 0; i < std::lround(seconds / kFrame); ++i) {
            engine.input().GiveMove(stick, false);
            engine.Step(kFrame);
        }
    }

    Engine engine{EngineSettings{"/nonexistent"}};
    GameObject* rig = nullptr;
    GameObject* player = nullptr;
    Rigidbody* body = nullptr;
    CharacterMovement* legs = nullptr;
};

TEST_F(CharacterTest, WalksWhereTheStickPointsAsTheCameraSeesItAndRunsPastSevenTenths) {
    Walk({0, 0.5f}, 2);  // "forward" is where the rig looks: +x
    const Vec3 walked = player->position();
    EXPECT_NEAR(walked.x, 2 * legs->walkSpeed * 0.5f / 0.7f, 0.1f);
    EXPECT_NEAR(walked.z, 0, 0.05f);
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*player), 90), 0, 1);  // it faces its way

    Walk({1, 0}, 1);  // to the right of a camera looking along +x is -z
    EXPECT_NEAR(player->position().z, -legs->runSpeed, 0.15f);
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*player), 180), 0, 1);

    Walk({0, 0}, 0.5f);
    EXPECT_LT(body->speed(), 1e-3f);  // letting go stands still
}

TEST_F(CharacterTest, WithNoViewUpOnTheStickIsUpThePictureWhateverTheRigDoes) {
    // As the level has it: the city is drawn north (+z) up, and the camera rig that swings
    // behind the character a second after it turns is not what the player sees.
    legs->view = nullptr;
    auto* camera = rig->AddComponent<CameraController>();
    camera->target = player;
    const auto upThePicture = [&](const char* when) {
        SCOPED_TRACE(when);
        const Vec3 from = player->position();
        Walk({0, 1}, 0.5f);
        const Vec3 walked = player->position() - from;
        EXPECT_GT(walked.z, 0.5f * legs->runSpeed * 0.9f);
        EXPECT_NEAR(walked.x, 0, 0.1f);
    };
    upThePicture("at the start, the rig looking along +x");
    Walk({1, 0}, 0.5f);  // a turn: right on the stick walks east, +x
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*player), 90), 0, 1);
    upThePicture("right after a turn");
    Walk({0, -1}, 0.5f);
    Walk({0, 0}, 3);  // the rig turns behind the character, which faces south
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*rig), 180), 0, 5);
    upThePicture("after the camera settled behind it");
}

TEST_F(CharacterTest, AWallStopsTheCharacter) {
    GameObject* wall = engine.CreateObject("Wall");
    wall->localPosition = {5, 0, 0};
    wall->AddComponent<Collider>()->size = {1, 3, 10};  // its face at x = 4.5
    Walk({0, 1}, 4);
    EXPECT_NEAR(player->position().x, 4.1f, 0.05f);
    Walk({0.7f, 0.7f}, 1);  // pushed along it, it slides
    EXPECT_LT(player->position().x, 4.15f);
    EXPECT_LT(player->position().z, -2);
}

TEST_F(CharacterTest, TheRigFollowsAndTurnsBehindAfterItsDelay) {
    auto* camera = rig->AddComponent<CameraController>();
    camera->target = player;
    camera->autoRecenterDelay = 1;
    Walk({-1, 0}, 0.5f);  // to the left of the rig: the character turns to face +z
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*player), 0), 0, 1);
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*rig), 90), 0, 1) << "not before its delay";
    Walk({0, 0}, 3);
    EXPECT_NEAR(ground::DeltaAngle(ground::Yaw(*rig), 0), 0, 5);
    const Vec3 apart = rig->position() - player->position();
    EXPECT_LT(std::hypot(apart.x, apart.z), 0.05f);
}

TEST_F(CharacterTest, TheHudStickGivesWhatTheHandHoldsOnlyWhileShown) {
    GameObject* hud = engine.CreateObject("PlayerHUD");
    auto* canvas = hud->AddComponent<Canvas>();
    hud->AddComponent<OnFootControls>();
    engine.input().Hold(Hands{{0, 1}, 0, 0, true});
    engine.Step(kFrame);
    EXPECT_EQ(engine.input().move(), (Vec2{0, 1}));
    EXPECT_TRUE(engine.input().fire());
    for (int i = 0; i < 60; ++i) engine.Step(kFrame);
    EXPECT_GT(player->position().x, 4);
    canvas->SetEnabled(false);  // in the car
    engine.Step(kFrame);
    EXPECT_EQ(engine.input().move(), (Vec2{0, 0}));
    EXPECT_FALSE(engine.input().fire());
}

}  // namespace
}  // namespace mobtown
