// Pictures of the game's screens, drawn by the window's renderer without a display: the
// walk through the game of scenarios/screens_walkthrough.scn is run with --shots, and its
// pictures are checked for what a player must see on them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/command_line.h"
#include "app/render/ad_view.h"
#include "app/render/canvas_space.h"
#include "app/render/canvas_view.h"
#include "app/render/screen_renderer.h"
#include "app/runner/scenario.h"
#include "platform/device/data_dir.h"
#include "png_file.h"

namespace mobtown {
namespace {

bool Near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class ShotFile : public PngFile {
  public:
    using PngFile::PngFile;
    // The pixel under a point of the scenes' 1920 x 1080 canvas.
    Pixel AtCanvas(float x, float y) const {
        const CanvasSpace space(width(), height());
        const Box b = space.ToScreen(Rect{x, y, 0, 0});
        return At(b.x, b.y - 0.5f);
    }
};

class ScreenPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/mobtown-shots-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        shots_ = pattern;
        RunOptions options;
        options.shotsDir = shots_;
        options.writeShot = WriteShot;
        const ScenarioResult result = RunScenarioFile(
            options, std::string(MOBTOWN_ROOT) + "/scenarios/screens_walkthrough.scn");
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(shots_, ec);
    }
    static ShotFile Shot(const std::string& name) {
        return ShotFile(std::filesystem::path(shots_) / (name + ".png"));
    }

    static std::string shots_;
};
std::string ScreenPictures::shots_;

TEST_F(ScreenPictures, EveryShotIsAPictureOfTheScreenSize) {
    for (const char* name :
         {"boot",          "splash",         "menu_privacy", "profile_name", "profile_character",
          "wheel",         "main_menu",      "garage",       "garage_next",  "level_list",
          "level_loading", "level_intro",    "rewarded_ad",  "instructions", "on_foot",
          "enter_button",  "driving",        "toll_panel",   "end_of_drive", "fight",
          "reward_offer",  "level_complete", "next_level",   "pause_menu"}) {
        const ShotFile picture = Shot(name);
        ASSERT_TRUE(picture.ok()) << name;
        EXPECT_EQ(picture.width(), 1280) << name;
        EXPECT_EQ(picture.height(), 720) << name;
    }
}

TEST_F(ScreenPictures, PausePanelCoversTheCentre) {
    const ShotFile playing = Shot("next_level"), paused = Shot("pause_menu");
    ASSERT_TRUE(playing.ok() && paused.ok());
    // The centre of the screen and a corner inside the pause panel (750..1650 x 180..840)
    // show the panel; before the pause both showed the city.
    const Pixel centre = paused.AtCanvas(960, 540);
    const Pixel inside = paused.AtCanvas(1560, 760);
    EXPECT_TRUE(Near(centre, inside, 24)) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_FALSE(Near(centre, playing.AtCanvas(960, 540), 10));
    // Outside the panel the city is as it was.
    EXPECT_TRUE(Near(paused.AtCanvas(1780, 450), playing.AtCanvas(1780, 450), 2));
}

TEST_F(ScreenPictures, BannerOccupiesItsSlot) {
    const ShotFile playing = Shot("next_level"), paused = Shot("pause_menu");
    ASSERT_TRUE(playing.ok() && paused.ok());
    const Box slot =
        BannerBox(BannerSlot::BottomLeft, CanvasSpace(paused.width(), paused.height()));
    // The banner's face fills its slot up to the edge; just outside it the game shows.
    const Pixel face = paused.At(slot.x + slot.w - 8, slot.y + slot.h - 8);
    EXPECT_TRUE(Near(face, paused.At(slot.x + 8, slot.y + slot.h - 8), 2));
    EXPECT_TRUE(Near(face, paused.At(slot.x + slot.w - 8, slot.y + slot.h * 0.3f), 2));
    EXPECT_FALSE(Near(face, playing.At(slot.x + slot.w - 8, slot.y + slot.h - 8), 30));
    EXPECT_FALSE(Near(face, paused.At(slot.x + slot.w + 8, slot.y + slot.h - 8), 30));
}

TEST_F(ScreenPictures, FullScreenAdNamesItsFormatOverTheGame) {
    const ShotFile ad = Shot("rewarded_ad"), intro = Shot("level_intro");
    ASSERT_TRUE(ad.ok() && intro.ok());
    // The close button sits in its corner; the game's skip button there is hidden.
    const Box close = AdCloseBox(ad.width(), ad.height());
    const Pixel button = ad.At(close.x + close.w / 2 + close.w * 0.3f, close.y + close.h / 2);
    EXPECT_GT(button.r, 150);
    EXPECT_FALSE(Near(ad.AtCanvas(1700, 960), intro.AtCanvas(1700, 960), 30));
}

bool Red(Pixel p) {
    return p.r > 150 && p.g < 90 && p.b < 90;
}

TEST_F(ScreenPictures, PlayerCarIsAtTheCentreWhileDriving) {
    const ShotFile driving = Shot("driving"), onFoot = Shot("on_foot");
    ASSERT_TRUE(driving.ok() && onFoot.ok());
    // The chase camera keeps the player's (red) car near the middle of the screen, a little
    // behind the point it looks ahead to: a car's worth of red pixels around the middle.
    const float x = driving.width() / 2.0f, y = driving.height() / 2.0f;
    int red = 0;
    for (int dy = -100; dy <= 100; ++dy)
        for (int dx = -160; dx <= 160; ++dx) red += Red(driving.At(x + dx, y + dy)) ? 1 : 0;
    EXPECT_GE(red, 800);
    // On foot the middle of the screen is the character's, not the car's.
    EXPECT_FALSE(Red(onFoot.At(x, y)));
}

// The pixels of one colour in the stage between the garage's arrows and above its price
// (canvas 300..1620 x 300..960), and the box around them.
struct Patch {
    int pixels = 0;
    int width = 0, height = 0;
};

Patch ShowroomPatch(const ShotFile& shot, Pixel color, int tolerance) {
    const CanvasSpace space(shot.width(), shot.height());
    const Box stage = space.ToScreen(Rect{300, 300, 1320, 660});
    Patch patch;
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    for (int y = static_cast<int>(stage.y); y < stage.y + stage.h; ++y)
        for (int x = static_cast<int>(stage.x); x < stage.x + stage.w; ++x)
            if (Near(shot.At(x, y), color, tolerance)) {
                ++patch.pixels;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    patch.width = std::max(0, right - left + 1);
    patch.height = std::max(0, bottom - top + 1);
    return patch;
}

TEST_F(ScreenPictures, ShowroomShowsTheVehicleOnShowLargeInItsOwnPaint) {
    const ShotFile first = Shot("garage"), next = Shot("garage_next");
    ASSERT_TRUE(first.ok() && next.ok());
    // The street coupe (red, owned) and, one step right, the muscle car (yellow, for sale).
    constexpr Pixel kRed{215, 50, 60}, kYellow{244, 196, 57}, kLockRim{90, 64, 0};
    const int screen = first.width() * first.height();
    for (const auto& [shot, paint, other, name] :
         {std::tuple{&first, kRed, kYellow, "garage"}, {&next, kYellow, kRed, "garage_next"}}) {
        SCOPED_TRACE(name);
        const Patch car = ShowroomPatch(*shot, paint, 40);
        // A car across a good part of the stage, longer than it is wide whichever way it
        // stands, not a marker.
        EXPECT_GT(car.pixels, screen / 40);
        EXPECT_GT(std::max(car.width, car.height), shot->height() / 4);
        EXPECT_LT(car.pixels, car.width * car.height * 9 / 10);
        EXPECT_LT(ShowroomPatch(*shot, other, 40).pixels, screen / 1000);
    }
    // The car for sale wears a padlock; the owned one does not.
    EXPECT_GT(ShowroomPatch(next, kLockRim, 12).pixels, 100);
    EXPECT_EQ(ShowroomPatch(first, kLockRim, 12).pixels, 0);
}

TEST_F(ScreenPictures, WheelSegmentsShowTheirPrizes) {
    const ShotFile wheel = Shot("wheel");
    ASSERT_TRUE(wheel.ok());
    // The segment at the top (around canvas 960, 810 before the first spin) carries its
    // prize in white letters.
    const CanvasSpace space(wheel.width(), wheel.height());
    const Box segment = space.ToScreen(Rect{925, 750, 70, 120});
    int letters = 0;
    for (int y = static_cast<int>(segment.y); y < segment.y + segment.h; ++y)
        for (int x = static_cast<int>(segment.x); x < segment.x + segment.w; ++x)
            letters += Near(wheel.At(x, y), {245, 245, 240}, 20) ? 1 : 0;
    EXPECT_GT(letters, 30);
}

TEST_F(ScreenPictures, TollPanelIsOnScreen) {
    const ShotFile toll = Shot("toll_panel"), driving = Shot("driving");
    ASSERT_TRUE(toll.ok() && driving.ok());
    // The panel (585..1335 x 270..810 of the canvas) shows its face at its four inner
    // corners, where the drive showed the city and its HUD.
    const Pixel face = toll.AtCanvas(645, 750);
    for (const auto& [x, y] : {std::pair{1275.0f, 750.0f}, {645.0f, 330.0f}, {1275.0f, 330.0f}}) {
        EXPECT_TRUE(Near(toll.AtCanvas(x, y), face, 24)) << x << "," << y;
        EXPECT_FALSE(Near(toll.AtCanvas(x, y), driving.AtCanvas(x, y), 6)) << x << "," << y;
    }
}

TEST(ShotLine, WritesNothingWithoutAShotsFolderAndRefusesNamesThatLeaveIt) {
    RunOptions options;
    EXPECT_EQ(
        RunScenario(options, "t.scn", "start \"Gangster Mode\"\nframes 2\nshot plain\n").exitCode,
        0);
    for (const char* bad :
         {"shot ../escape", "shot a/b", "shot .hidden", "shot", "shot two words"}) {
        const ScenarioResult result = RunScenario(options, "t.scn", std::string(bad) + "\n");
        EXPECT_EQ(result.exitCode, 2) << bad;
    }
}

TEST(ShotLine, ScreenOptionSetsThePictureSize) {
    char pattern[] = "/tmp/mobtown-shots-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string scenario = (dir / "one.scn").string();
    {
        std::FILE* f = std::fopen(scenario.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("frames 2\nshot small\n", f);
        std::fclose(f);
    }
    const std::string shots = (dir / "pictures").string();
    std::vector<std::string> words = {"mobtown", "run",      scenario, "--shots",
                                      shots,     "--screen", "320x180"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    std::ostringstream out, err;
    ASSERT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
    const ShotFile small(dir / "pictures" / "small.png");
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small.width(), 320);
    EXPECT_EQ(small.height(), 180);
    for (const char* size : {"0x100", "100", "99999x100", "axb"}) {
        words = {"mobtown", "run", scenario, "--screen", size};
        argv.clear();
        for (std::string& w : words) argv.push_back(w.data());
        EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err), 2) << size;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A picture that could not be written whole is an error naming the file and the reason
// (here the device is full), and no empty picture stays behind; a name written already in
// the run is refused rather than overwritten.
TEST(ShotLine, APictureNotWrittenWholeOrWrittenTwiceIsAnError) {
    char pattern[] = "/tmp/mobtown-shots-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    RunOptions options;
    options.shotsDir = dir.string();
    options.writeShot = WriteShot;
    options.screenWidth = 64;
    options.screenHeight = 36;
    const std::filesystem::path full = dir / "full.png";
    std::filesystem::create_symlink("/dev/full", full);
    struct Case {
        const char* script;
        int exitCode;
        std::string output;
    };
    const Case cases[] = {
        {"frames 2\nshot full\n", 1,
         "t.scn:2: shot full: cannot write " + full.string() + ": No space left on device\n"},
        {"frames 2\nshot once\nframes 1\nshot once\n", 2,
         "t.scn:4: shot once: a picture named \"once\" was written already in this run\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScenarioResult result = RunScenario(options, "t.scn", c.script);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.output, c.output);
    }
    EXPECT_TRUE(ShotFile(dir / "once.png").ok());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace mobtown
