// Effects a player sees move: sparks burst from the nose of a car that crashes, fly out
// and are gone a moment later; the crash shakes the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "app/render/screen_renderer.h"
#include "app/render/world_view.h"
#include "platform/kits/car_sounds.h"
#include "platform/physics/physics.h"
#include "scenario_session_fixture.h"

namespace mobtown {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The sparks' hot yellow to orange: none of the headlights' white, the lamps' red or the
// crash's pale flash.
bool Hot(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r >= 230 && g >= 120 && b <= 110;
}

// The hot pixels round a point: how many within `near` pixels of it, and how many farther
// out but within `reach`.
struct Spread {
    int near = 0;
    int out = 0;
};

class CarEffects : public ScenarioSessionTest {
  protected:
    Spread HotAround(Vec2 around, float near, float reach) {
        std::string error;
        DrawingKit* kit = SharedKit(error);
        Picture picture;
        EXPECT_TRUE(kit && picture.Make(kWidth, kHeight, error)) << error;
        if (!kit) return {};
        {
            Painter painter(picture, kit->fonts, kit->art);
            ScreenInput input;
            DrawScreen(session_->engine(), painter, input);
        }
        cairo_surface_flush(picture.surface());
        Spread spread;
        const unsigned char* pixels = picture.pixels();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float d = std::hypot(x - around.x, y - around.y);
                if (d > reach) continue;
                std::uint32_t argb;
                std::memcpy(&argb, pixels + y * picture.stride() + x * 4, sizeof argb);
                if (Hot(argb)) ++(d <= near ? spread.near : spread.out);
            }
        return spread;
    }

    // The screen point of the car's nose in the camera's view now.
    Vec2 NoseOnScreen(const GameObject& car, float length) {
        const std::optional<WorldView> view = CameraView(session_->engine(), kWidth, kHeight);
        EXPECT_TRUE(view);
        if (!view) return {};
        const Vec3 f = car.rotation().Rotate({0, 0, 1});
        const Vec3 nose = car.position() + f * (length / 2);
        const float dx = nose.x - view->centre.x, dz = nose.z - view->centre.y;
        const float right = dx * view->up.y - dz * view->up.x, ahead = dx * view->up.x + dz * view->up.y;
        return {kWidth / 2 + right * view->pixelsPerMetre, kHeight / 2 - ahead * view->pixelsPerMetre};
    }
};

TEST_F(CarEffects, ACrashThrowsSparksThatFlyOutAndAreGoneAMomentLater) {
    for (const char* line :
         {"device memory-mb 6144", "prefs TotalCash int 5000", "start \"Gangster Mode\" level 0", "until active AnimationsHandler.SkipBton within 10",
          "wait 1", "press AnimationsHandler.SkipBtonFn", "until enabled GameManager within 10",
          "press GameManager.InsPnlOk", "wait 1.5",
          "enter /Player GameManager.PlayerCarScript.EnterRing", "frames 1",
          "press GameManager.CarEnterFn", "press GameManager.EngineBtnCor", "input drive 1 0.35"})
        ASSERT_NO_FATAL_FAILURE(Line(line));
    // Off the road and into the building beside it, at speed.
    const GameObject* car = session_->engine().FindPath("/World/PlayerCars/Car1");
    ASSERT_NE(car, nullptr);
    const CarSounds* blows = car->GetComponent<CarSounds>();
    const Collider* body = car->GetComponent<Collider>();
    ASSERT_TRUE(blows && body);
    for (int frame = 0; frame < 600 && blows->crashedAt() < 0; ++frame)
        ASSERT_NO_FATAL_FAILURE(Line("frames 1"));
    ASSERT_GE(blows->crashedAt(), 0) << "the car never crashed";
    const float length = std::abs(body->size.z);
    const float metre = CameraView(session_->engine(), kWidth, kHeight)->pixelsPerMetre;

    const Spread now = HotAround(NoseOnScreen(*car, length), metre, 9 * metre);
    ASSERT_NO_FATAL_FAILURE(Line("wait 0.2"));
    const Spread later = HotAround(NoseOnScreen(*car, length), metre, 9 * metre);
    ASSERT_NO_FATAL_FAILURE(Line("wait 0.5"));
    // By now the sparks are out: what is still hot is the street's own colour.
    const Spread gone = HotAround(NoseOnScreen(*car, length), metre, 9 * metre);

    EXPECT_GT(now.near, gone.near + 20) << "no burst at the nose";
    EXPECT_GT(later.out, gone.out + 20) << "the sparks did not fly out";
    EXPECT_LT(gone.near, 5) << "sparks stayed at the nose";
}

}  // namespace
}  // namespace mobtown
