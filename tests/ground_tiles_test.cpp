// The ground's tile cache: a tile is drawn once and laid again while the ground and the
// scale stay, only the tiles that come into view are drawn as the view moves, the kept
// tiles stay within their room, and the city's ground laid from tiles is the ground drawn
// straight onto the picture, seamless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/render/ground_tiles.h"
#include "app/render/screen_renderer.h"
#include "app/render/world_view.h"
#include "scenario_session_fixture.h"

namespace mobtown {
namespace {

WorldView Street(Vec2 centre, float pixelsPerMetre) {
    WorldView view;
    view.centre = centre;
    view.pixelsPerMetre = pixelsPerMetre;
    view.box = {0, 0, 1280, 720};
    Settle(view);
    return view;
}

class GroundTilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        kit_ = SharedKit(error);
        ASSERT_TRUE(kit_) << error;
        ASSERT_TRUE(picture_.Make(1280, 720, error)) << error;
        painter_.emplace(picture_, kit_->fonts, kit_->art);
    }
    // How many tiles laying `view` drew.
    int Lay(const WorldView& view, std::uint64_t ground = 1) {
        int drawn = 0;
        tiles_.Lay(*painter_, view, ground, [&drawn](Painter& tile, const WorldView& part) {
            EXPECT_EQ(part.box.w, GroundTiles::kSide);
            tile.Clear({90, 120, 70, 255});
            ++drawn;
        });
        return drawn;
    }

    DrawingKit* kit_ = nullptr;
    Picture picture_;
    std::optional<Painter> painter_;
    GroundTiles tiles_;
};

// Tiles a 1280 x 720 view can cover across and down: the picture's share of tile sides,
// one more where the grid does not meet its edge.
constexpr int kAcross = (1280 + GroundTiles::kSide - 1) / GroundTiles::kSide;
constexpr int kDown = (720 + GroundTiles::kSide - 1) / GroundTiles::kSide;
constexpr int kMost = (kAcross + 1) * (kDown + 1);

TEST_F(GroundTilesTest, ATileIsDrawnOnceWhileTheGroundAndTheScaleStay) {
    const WorldView view = Street({10.3f, -4.7f}, 21.2f);
    const int first = Lay(view);
    EXPECT_GE(first, kAcross * kDown);
    EXPECT_LE(first, kMost);
    EXPECT_EQ(Lay(view), 0) << "laid again from the kept tiles";
    EXPECT_EQ(Lay(view, 2), first) << "another ground draws every tile anew";
    EXPECT_GE(Lay(Street({10.3f, -4.7f}, 21.2f * 1.05f)), kAcross * kDown)
        << "another scale step draws every tile anew";
}

TEST_F(GroundTilesTest, MovingDrawsOnlyTheTilesThatComeIntoView) {
    const float scale = 20;
    WorldView view = Street({0, 0}, scale);
    EXPECT_GE(Lay(view), kAcross * kDown);
    const float side = GroundTiles::kSide / view.pixelsPerMetre;  // metres of a tile
    // A tile's width to the east: one new column.
    const int column = Lay(Street({side, 0}, scale));
    EXPECT_GE(column, kDown);
    EXPECT_LE(column, kDown + 1);
    EXPECT_EQ(Lay(view), 0) << "the way back is still kept";
    // A long drive north: the kept tiles stay within twice what a view covers and a few.
    for (int step = 1; step <= 60; ++step) Lay(Street({0, step * side * 0.5f}, scale));
    EXPECT_LE(tiles_.count(), 2 * static_cast<size_t>(kMost) + 4);
    EXPECT_EQ(tiles_.bytes(), tiles_.count() * GroundTiles::kSide * GroundTiles::kSide * 4);
}

TEST(Settle, PutsTheScaleOnAStepAndTheGroundOnWholePixels) {
    for (const float scale : {7.1f, 12.0f, 21.17f, 30.5f}) {
        const WorldView view = Street({123.456f, -78.9f}, scale);
        ASSERT_TRUE(view.settled);
        EXPECT_NEAR(view.pixelsPerMetre, scale, scale * 0.003f) << "within a quarter percent";
        // The ground's origin, ground point (0, 0), shows on a whole pixel.
        const Vec2 origin = OnPicture(view, {0, 0, 0});
        EXPECT_NEAR(origin.x, std::round(origin.x), 0.01f) << scale;
        EXPECT_NEAR(origin.y, std::round(origin.y), 0.01f) << scale;
    }
    WorldView turned;
    turned.up = {0.6f, 0.8f};
    turned.box = {0, 0, 1280, 720};
    Settle(turned);
    EXPECT_FALSE(turned.settled) << "a turned view is drawn straight";
}

// The share of pixels where two pictures differ by more than a trace of rounding.
double DifferingShare(Picture& a, Picture& b) {
    const unsigned char* pa = a.pixels();
    const unsigned char* pb = b.pixels();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto* ra = pa + static_cast<ptrdiff_t>(y) * a.stride() + x * 4;
            const auto* rb = pb + static_cast<ptrdiff_t>(y) * b.stride() + x * 4;
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(ra[c] - rb[c]));
            if (most > 2) ++differing;
        }
    return static_cast<double>(differing) / (a.width() * a.height());
}

using GroundTilesInTheCity = ScenarioSessionTest;

TEST_F(GroundTilesInTheCity, TheGroundLaidFromTilesIsTheGroundDrawnStraight) {
    for (const char* line :
         {"start \"Gangster Mode\" level 0", "until active AnimationsHandler.SkipBton within 10",
          "wait 1", "press AnimationsHandler.SkipBtonFn", "until enabled GameManager within 10",
          "press GameManager.InsPnlOk", "wait 1.1",
          "enter /Player GameManager.PlayerCarScript.EnterRing", "frames 1",
          "press GameManager.CarEnterFn", "press GameManager.EngineBtnCor", "input drive 1 0"})
        ASSERT_NO_FATAL_FAILURE(Line(line));
    std::string error;
    DrawingKit* kit = SharedKit(error);
    ASSERT_TRUE(kit) << error;
    // On the way down the avenue, the camera pulling out as the car speeds up: each
    // picture laid partly from tiles kept from the one before.
    for (const char* wait : {"wait 1", "wait 1", "wait 2"}) {
        ASSERT_NO_FATAL_FAILURE(Line(wait));
        std::optional<WorldView> view = CameraView(session_->engine(), 1280, 720);
        ASSERT_TRUE(view && view->settled);
        Picture tiled, straight;
        ASSERT_TRUE(tiled.Make(1280, 720, error) && straight.Make(1280, 720, error));
        {
            Painter painter(tiled, kit->fonts, kit->art);
            DrawWorld(session_->engine(), painter, *view);
        }
        view->settled = false;
        {
            Painter painter(straight, kit->fonts, kit->art);
            DrawWorld(session_->engine(), painter, *view);
        }
        EXPECT_LT(DifferingShare(tiled, straight), 1e-4) << "after " << wait;
    }
}

}  // namespace
}  // namespace mobtown
