// The chase camera as a player reads it on a 1280 x 720 screen: at the fastest car's top
// speed the picture shows three seconds of road ahead of its nose whichever way it
// drives; the picture looks ahead of the motion and glides, with no jump when the car
// brakes hard, backs up or stops dead against a wall; at a crawl the car stays big.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/render/world_view.h"
#include "platform/kits/ground_plane.h"
#include "platform/ui/camera.h"
#include "test_car.h"

namespace mobtown {
namespace {

constexpr float kFrame = CarRun::kFrame;
constexpr int kWidth = 1280, kHeight = 720;
constexpr float kCarLength = 4.5f;
const Profile& kFastest = kVehicles[2];

// A run of its own: the fastest car facing `yaw` (0 is up the picture) with the chase
// camera on it.
struct ChaseRun : CarRun {
    explicit ChaseRun(float yaw) : CarRun(kFastest) {
        car.object->localEulerAngles = {0, yaw, 0};
        GameObject* camera = engine.CreateObject("ChaseCamera");
        camera->AddComponent<Camera>();
        camera->AddComponent<ChaseCamera>()->target = car.controller;
        engine.Step(kFrame);
    }

    WorldView View() {
        const std::optional<WorldView> view = CameraView(engine, kWidth, kHeight);
        EXPECT_TRUE(view);
        return view.value_or(WorldView{});
    }
    Vec3 Heading() const { return ground::Forward(car.object->rotation()); }
    Vec3 Nose() const { return car.object->position() + Heading() * (kCarLength / 2); }

    // Metres of ground the picture shows from `from` out along `way` to its edge.
    static float ToTheEdge(const WorldView& view, Vec3 from, Vec3 way) {
        const Vec2 at = OnPicture(view, from), step = OnPicture(view, from + way) - at;
        float metres = 1e9f;
        if (step.x > 1e-4f) metres = std::min(metres, (kWidth - at.x) / step.x);
        if (step.x < -1e-4f) metres = std::min(metres, -at.x / step.x);
        if (step.y > 1e-4f) metres = std::min(metres, (kHeight - at.y) / step.y);
        if (step.y < -1e-4f) metres = std::min(metres, -at.y / step.y);
        return metres;
    }
};

TEST(ChaseCamera, AtTopSpeedThePictureShowsThreeSecondsOfRoadAheadOfTheNose) {
    // Up and down the picture is the short way across a landscape screen; the diagonal
    // and the long way across have more room.
    for (float yaw : {0.0f, 45.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(yaw);
        ChaseRun run(yaw);
        run.Drive(1, 0, 15);
        const float speed = run.car.body->speed();
        ASSERT_GT(speed * kKmh, kFastest.topSpeed * 0.97f) << "it runs at its top speed";
        const WorldView view = run.View();
        EXPECT_GE(ChaseRun::ToTheEdge(view, run.Nose(), run.Heading()) / speed, 3)
            << "seconds of road ahead";
        EXPECT_GE(ChaseRun::ToTheEdge(view, run.car.object->position(), run.Heading() * -1),
                  kCarLength * 1.5f)
            << "the car itself stays well in the picture";
        EXPECT_GE(view.pixelsPerMetre * kCarLength, 24) << "and can still be seen";
    }
}

TEST(ChaseCamera, AtACrawlTheCarIsBigAndThePictureLooksAheadOfTheMotion) {
    ChaseRun run(90);
    const TestCar& car = run.car;
    for (int i = 0; i < 60 * 6; ++i) {  // about 18 km/h
        run.engine.input().GiveDrive(car.body->speed() * kKmh < 18 ? 0.5f : 0, 0);
        run.engine.Step(kFrame);
    }
    ASSERT_GT(car.body->speed() * kKmh, 12);
    ASSERT_LT(car.body->speed() * kKmh, 25);
    WorldView view = run.View();
    const Vec3 middle = car.object->position();
    EXPECT_GE(view.pixelsPerMetre * kCarLength, 64) << "pixels the car is long";
    EXPECT_GT(ChaseRun::ToTheEdge(view, run.Nose(), run.Heading()),
              ChaseRun::ToTheEdge(view, middle, run.Heading() * -1) + 4)
        << "more of the road ahead than behind";

    // Backing up, the picture comes round to look the way the car goes.
    run.Drive(-1, 0, 5);
    ASSERT_LT(ground::Dot(car.body->velocity(), run.Heading()), -3) << "it backs up";
    view = run.View();
    const Vec3 now = car.object->position();
    EXPECT_GT(ChaseRun::ToTheEdge(view, now, run.Heading() * -1),
              ChaseRun::ToTheEdge(view, now, run.Heading()) + 4)
        << "more of the road behind it, where it goes";
    EXPECT_GE(view.pixelsPerMetre * kCarLength, 64);
}

// Where the car shows on the picture and how big, frame by frame: from one frame to the
// next it moves on the picture only a little, and the zoom changes only a little.
struct Glide {
    bool seen = false;
    Vec2 at;
    float pixelsPerMetre = 0;
    float mostMove = 0;  // pixels in a frame
    float mostZoom = 0;  // share of the scale in a frame
    void See(const WorldView& view, Vec3 car) {
        const Vec2 now = OnPicture(view, car);
        if (seen) {
            mostMove = std::max(mostMove, std::hypot(now.x - at.x, now.y - at.y));
            mostZoom = std::max(mostZoom, std::fabs(view.pixelsPerMetre / pixelsPerMetre - 1));
        }
        seen = true;
        at = now;
        pixelsPerMetre = view.pixelsPerMetre;
    }
};

TEST(ChaseCamera, ThePictureGlidesThroughAHardStopABackUpAndACrash) {
    ChaseRun run(0);
    const TestCar& car = run.car;
    run.Wall({0, 0, 520}, {80, 10, 10});  // its face at z = 515, across the way
    run.Drive(1, 0, 14);
    ASSERT_GT(car.body->speed() * kKmh, kFastest.topSpeed * 0.97f);

    Glide glide;
    const auto see = [&] { glide.See(run.View(), car.object->position()); };
    run.Drive(1, 0, 1, see);
    // The city goes down on whole pixels, so the car may shift by under one.
    EXPECT_LT(glide.mostMove, 1.0f) << "at a steady speed the car holds still on the picture";
    run.Drive(-1, 0, 2.5f, see);  // the brake, to a stop and into reverse
    run.Drive(-1, 0, 2, see);
    run.Drive(1, 0, 4, see);  // away forwards again
    EXPECT_LT(glide.mostMove, 3) << "pixels the car moved on the picture in a frame";
    EXPECT_LT(glide.mostZoom, 0.02f) << "share the zoom changed in a frame";

    // On to the wall at full speed: the car stops dead, the picture does not jump.
    float speedAtTheWall = 0;
    for (int i = 0; i < 60 * 30 && car.body->wallContactNormal().z >= 0; ++i) {
        speedAtTheWall = car.body->speed();
        run.Drive(1, 0, kFrame, see);
    }
    ASSERT_LT(car.body->wallContactNormal().z, 0) << "it ran into the wall";
    ASSERT_GT(speedAtTheWall * kKmh, kFastest.topSpeed * 0.9f);
    run.Drive(1, 0, 3, see);
    EXPECT_LT(car.body->speed(), 1) << "it stopped dead";
    EXPECT_LT(glide.mostMove, 3) << "pixels the car moved on the picture in a frame";
    EXPECT_LT(glide.mostZoom, 0.02f) << "share the zoom changed in a frame";
}

}  // namespace
}  // namespace mobtown
