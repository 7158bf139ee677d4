// The renderer as a player meets it: what the screens say is never an object's name and
// every text is big enough to read and fits its box, the car and the character are big
// enough to follow, a panel fades in, a scenario draws the same pictures every time, and a
// look that names no art is a validate error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "app/command_line.h"
#include "app/render/canvas_view.h"
#include "app/render/screen_renderer.h"
#include "app/render/world_view.h"
#include "app/runner/scenario.h"
#include "platform/kits/character.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/health.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"
#include "platform/ui/look.h"
#include "platform/ui/ui.h"
#include "png_file.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

const std::string kRoot = MOBTOWN_ROOT;

// What every picture of a run showed in words, every object name there was, and every
// text the scenes give their labels (a label may say what an object is called: "Garage").
struct Seen {
    std::vector<std::pair<std::string, DrawnText>> texts;  // picture, text
    std::vector<std::pair<std::string, DrawnIcon>> icons;  // picture, icon
    std::set<std::string> names;
    std::set<std::string> labels;
};
Seen g_seen;

// A picture writer that reads instead of writing: the texts the painter drew.
bool ReadTexts(Engine& engine, int width, int height, const std::string& path, std::string& error) {
    DrawingKit* kit = SharedKit(error);
    Picture picture;
    if (!kit || !picture.Make(width, height, error)) return false;
    std::vector<DrawnText> texts;
    Painter painter(picture, kit->fonts, kit->art);
    std::vector<DrawnIcon> icons;
    painter.ReportTexts(&texts);
    painter.ReportIcons(&icons);
    ScreenInput input;
    DrawScreen(engine, painter, input);
    for (DrawnText& text : texts) g_seen.texts.push_back({fs::path(path).stem(), text});
    for (DrawnIcon& icon : icons) g_seen.icons.push_back({fs::path(path).stem(), icon});
    engine.ForEachObject([](GameObject* object) {
        g_seen.names.insert(object->name());
        if (const Text* text = object->GetComponent<Text>()) g_seen.labels.insert(text->text);
        if (const Look* look = object->GetComponent<Look>()) g_seen.labels.insert(look->label);
    });
    return true;
}

fs::path NewFolder() {
    char pattern[] = "/tmp/mobtown-render-XXXXXX";
    return ::mkdtemp(pattern) ? fs::path(pattern) : fs::path();
}

// Reads every screen of the walkthrough at 1280 x 720 into g_seen.
void ReadTheWalkthrough() {
    const fs::path shots = NewFolder();
    ASSERT_FALSE(shots.empty());
    g_seen = {};
    RunOptions options;
    options.shotsDir = shots.string();
    options.writeShot = ReadTexts;
    const ScenarioResult result =
        RunScenarioFile(options, kRoot + "/scenarios/screens_walkthrough.scn");
    fs::remove_all(shots);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

TEST(Screens, NoScreenOfTheWalkthroughShowsAnObjectsName) {
    ASSERT_NO_FATAL_FAILURE(ReadTheWalkthrough());
    // The walkthrough's screens have words on them, and none is what an object is called.
    EXPECT_GT(g_seen.texts.size(), 100u);
    EXPECT_GT(g_seen.names.size(), 300u);
    for (const auto& [shot, drawn] : g_seen.texts)
        EXPECT_FALSE(g_seen.names.count(drawn.text) && !g_seen.labels.count(drawn.text))
            << shot << " shows \"" << drawn.text << "\"";
}

// On a 1280 x 720 screen no text is smaller than 14 pixels, and none runs out of its box.
TEST(Screens, EveryTextOfTheWalkthroughIsReadableAndFitsItsBox) {
    ASSERT_NO_FATAL_FAILURE(ReadTheWalkthrough());
    EXPECT_GT(g_seen.texts.size(), 100u);
    for (const auto& [shot, drawn] : g_seen.texts) {
        EXPECT_GE(drawn.size, 14) << shot << ": \"" << drawn.text << "\"";
        EXPECT_TRUE(drawn.fits) << shot << ": \"" << drawn.text << "\" at " << drawn.size
                                << " px runs out of its box";
    }
}

// No words are written over an icon: a button's label stands beside its icon ("Get out"
// beside its car, "GARAGE" beside its door), not on it.
TEST(Screens, NoTextOfTheWalkthroughIsDrawnOverAnIcon) {
    ASSERT_NO_FATAL_FAILURE(ReadTheWalkthrough());
    EXPECT_GT(g_seen.icons.size(), 20u);
    constexpr float kTouch = 1;  // pixels of antialiased edge two neighbours may share
    for (const auto& [shot, text] : g_seen.texts)
        for (const auto& [iconShot, icon] : g_seen.icons)
            // The coins of a burst fly over everything on their way to the purse.
            EXPECT_FALSE(shot == iconShot && icon.name != "icon_coin" &&
                         text.left + kTouch < icon.x + icon.w &&
                         icon.x + kTouch < text.right && text.top + kTouch < icon.y + icon.h &&
                         icon.y + kTouch < text.bottom)
                << shot << ": \"" << text.text << "\" over " << icon.name;
}

bool Play(Session& session, const std::string& line) {
    Words words;
    PreparedLine prepared;
    std::string error;
    return SplitWords(line, words, error) && PrepareLine(words, prepared, error) &&
           session.Run(prepared).status == Status::Ok;
}

// A run whose `shot` lines write their pictures into a folder of its own, gone with the run.
struct ShotRun {
    ShotRun() : folder(NewFolder()) {
        if (folder.empty()) return;
        RunOptions options;
        options.shotsDir = folder.string();
        options.writeShot = WriteShot;
        fs::create_directories(folder / "data");
        session.emplace(options, (folder / "data").string());
    }
    ~ShotRun() {
        session.reset();
        if (!folder.empty()) fs::remove_all(folder);
    }
    PngFile Shot(const std::string& name) const { return PngFile(folder / (name + ".png")); }

    fs::path folder;
    std::optional<Session> session;
};

// The last level from its intro's skip, with the bot at the wheel, after `setUp`; then
// `then`. The first line that does not hold fails the test, naming itself.
void PlayTheMansion(Session& session, std::initializer_list<const char*> setUp,
                    std::initializer_list<const char*> then) {
    for (const char* line : setUp) ASSERT_TRUE(Play(session, line)) << line;
    for (const char* line :
         {"prefs TotalCash int 1500", "start \"Gangster Mode\" level 4",
          "until active AnimationsHandler.SkipBton within 10", "wait 1",
          "press AnimationsHandler.SkipBtonFn", "until enabled GameManager within 10",
          "autopilot on"})
        ASSERT_TRUE(Play(session, line)) << line;
    for (const char* line : then) ASSERT_TRUE(Play(session, line)) << line;
}

const GameObject* Find(Engine& engine, const std::string& path) {
    const GameObject* found = nullptr;
    engine.ForEachObject([&](GameObject* object) {
        if (!found && object->Path() == path) found = object;
    });
    return found;
}

// At 1280 x 720 the car at a crawl is at least 64 pixels long and the character on foot
// stands at least 28 pixels tall (its figure spans a metre head to heel).
TEST(Screens, TheCarAndTheCharacterAreBigEnoughToFollow) {
    const fs::path folder = NewFolder();
    ASSERT_FALSE(folder.empty());
    {
        Session session(RunOptions{}, folder.string());
        for (const char* line :
             {"start \"Gangster Mode\" level 0",
              "until active AnimationsHandler.SkipBton within 10", "wait 1",
              "press AnimationsHandler.SkipBtonFn", "until enabled GameManager within 10",
              "press GameManager.InsPnlOk", "wait 1.5"})
            ASSERT_TRUE(Play(session, line)) << line;
        Engine& engine = session.engine();
        std::optional<WorldView> onFoot = CameraView(engine, 1280, 720);
        ASSERT_TRUE(onFoot);
        EXPECT_GE(onFoot->pixelsPerMetre * 1.0f, 28);
        for (const char* line : {"enter /Player GameManager.PlayerCarScript.EnterRing", "frames 1",
                                 "press GameManager.CarEnterFn", "press GameManager.EngineBtnCor",
                                 "frames 5", "expect active GameManager.ChaseCamera"})
            ASSERT_TRUE(Play(session, line)) << line;
        std::optional<WorldView> driving = CameraView(engine, 1280, 720);
        ASSERT_TRUE(driving);
        const GameObject* car = Find(engine, "/World/PlayerCars/Car1");
        ASSERT_NE(car, nullptr);
        const Collider* body = car->GetComponent<Collider>();
        ASSERT_NE(body, nullptr);
        EXPECT_GE(driving->pixelsPerMetre * std::abs(body->size.z), 64);
    }
    fs::remove_all(folder);
}

// The hit marker flashes over the enemy the shot hit, wherever that stands on the screen,
// not over the player who fired.
TEST(Screens, TheHitMarkerShowsOnWhatWasHit) {
    const fs::path folder = NewFolder();
    ASSERT_FALSE(folder.empty());
    {
        Session session(RunOptions{}, folder.string());
        for (const char* line :
             {"device memory-mb 8192", "start \"Gangster Mode\" level 4",
              "until active AnimationsHandler.SkipBton within 10", "wait 1",
              "press AnimationsHandler.SkipBtonFn", "until enabled GameManager within 10",
              "autopilot on", "until field /Player:Shooter.hits >= 1 within 240"})
            ASSERT_TRUE(Play(session, line)) << line;
        Engine& engine = session.engine();
        const GameObject* markerObject = Find(engine, "/Canvas/PlayerHUD/HitMarker");
        ASSERT_NE(markerObject, nullptr);
        const HitMarker* marker = markerObject->GetComponent<HitMarker>();
        ASSERT_TRUE(marker && marker->showing());
        const GameObject* hit = marker->target();
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit->GetComponent<EnemyAI>()) << hit->Path();
        const std::optional<WorldView> view = CameraView(engine, 1280, 720);
        ASSERT_TRUE(view);
        const Image* image = markerObject->GetComponent<Image>();
        const Box shown = ShownAt(engine, *image, {0, 0, 60, 60}, 1280, 720);
        const Vec2 enemy = OnPicture(*view, hit->position());
        const Vec2 player = OnPicture(*view, Find(engine, "/Player")->position());
        EXPECT_NEAR(shown.x + shown.w / 2, enemy.x, 1);
        EXPECT_NEAR(shown.y + shown.h / 2, enemy.y, 1);
        EXPECT_GT(std::hypot(enemy.x - player.x, enemy.y - player.y), view->pixelsPerMetre * 2)
            << "the enemy stands apart from the player on the screen";
    }
    fs::remove_all(folder);
}

// On foot, a gunman after the player from beyond the picture's edge shows as a red arrow on
// the edge, where the line from the middle of the picture to him meets it.
TEST(Screens, AGunmanBeyondThePicturesEdgeShowsAsAnArrowOnIt) {
    ShotRun run;
    ASSERT_TRUE(run.session);
    {
        Session& session = *run.session;
        ASSERT_NO_FATAL_FAILURE(PlayTheMansion(
            session, {"device memory-mb 8192"},
            {"until active /Canvas/LvlEndInstructionPanels/Level5 within 240", "autopilot off",
             "until inactive /Canvas/BlackPanel within 5", "input move -0.26 0.97",
             "until field /Player:Shooter.weapon \"Pistol\" within 3", "wait 2.5",
             "input move 0 0", "input fire on", "wait 1", "shot fight"}));
        Engine& engine = session.engine();
        const std::optional<WorldView> view = CameraView(engine, 1280, 720);
        ASSERT_TRUE(view);
        const GameObject* player = Find(engine, "/Player");
        std::optional<Vec2> beyond;
        engine.ForEachObject([&](GameObject* object) {
            const EnemyAI* enemy = object->GetComponent<EnemyAI>();
            if (beyond || !enemy || !enemy->IsAlive() || enemy->state() == EnemyAI::State::Idle ||
                enemy->target.get() != player)
                return;
            const Vec2 at = OnPicture(*view, object->position());
            if (at.x < 0 || at.x > 1280 || at.y < 0 || at.y > 720) beyond = at;
        });
        ASSERT_TRUE(beyond) << "a gunman after the player stands beyond the picture's edge";
        // Where the line from the middle to him meets the frame 34 px inside the picture (112
        // px at the top, under the banners).
        const Vec2 middle{640, 360}, to = *beyond - middle;
        float reach = 1;
        if (to.x > 0) reach = std::min(reach, (1280 - 34 - middle.x) / to.x);
        if (to.x < 0) reach = std::min(reach, (34 - middle.x) / to.x);
        if (to.y > 0) reach = std::min(reach, (720 - 34 - middle.y) / to.y);
        if (to.y < 0) reach = std::min(reach, (112 - middle.y) / to.y);
        const Vec2 tip = middle + to * reach;
        const PngFile picture = run.Shot("fight");
        ASSERT_TRUE(picture.ok());
        int red = 0;
        for (int y = static_cast<int>(tip.y) - 30; y <= tip.y + 30; ++y)
            for (int x = static_cast<int>(tip.x) - 30; x <= tip.x + 30; ++x) {
                if (x < 0 || y < 0 || x >= 1280 || y >= 720) continue;
                const Pixel p = picture.At(x, y);
                red += p.r > 200 && p.g < 80 && p.b < 80;
            }
        EXPECT_GT(red, 60) << "red pixels round " << tip.x << ", " << tip.y;
    }
}

// A gun lying on one of the city's floors (here the mansion's gravel drive, where the last
// level's pistol waits by the gate) is drawn over the floor, where a player can see it.
TEST(Screens, AGunLyingOnAFloorShowsOverIt) {
    ShotRun run;
    ASSERT_TRUE(run.session);
    {
        Session& session = *run.session;
        ASSERT_NO_FATAL_FAILURE(PlayTheMansion(
            session, {},
            {"until active /Canvas/TpsPlayerKillsCount within 240", "autopilot off", "wait 9",
             "shot fight"}));
        Engine& engine = session.engine();
        const GameObject* pistol = Find(engine, "/World/Levels/Level5/PickUpGuns/Pistol");
        ASSERT_TRUE(pistol && pistol->activeInHierarchy()) << "the pistol still lies there";
        const std::optional<WorldView> view = CameraView(engine, 1280, 720);
        ASSERT_TRUE(view);
        const Vec2 at = OnPicture(*view, pistol->position());
        const PngFile picture = run.Shot("fight");
        ASSERT_TRUE(picture.ok());
        // 3 m east of the pistol is bare gravel of the drive.
        const Pixel badge = picture.At(at.x, at.y);
        const Pixel gravel = picture.At(at.x + 3 * view->pixelsPerMetre, at.y);
        const int differs = std::max({std::abs(badge.r - gravel.r), std::abs(badge.g - gravel.g),
                                      std::abs(badge.b - gravel.b)});
        EXPECT_GT(differs, 40) << "the pistol's badge is drawn, not the gravel over it";
    }
}

// How far, on average over the box, the colours of two pictures of one size lie apart.
double MeanDifference(Picture& a, Picture& b, Box box) {
    const unsigned char* pa = a.pixels();
    const unsigned char* pb = b.pixels();
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x) {
            const auto* ra = pa + static_cast<ptrdiff_t>(y) * a.stride() + x * 4;
            const auto* rb = pb + static_cast<ptrdiff_t>(y) * b.stride() + x * 4;
            for (int c = 0; c < 3; ++c) sum += std::abs(ra[c] - rb[c]);
            ++count;
        }
    return count ? sum / (3.0 * count) : 0;
}

// The toll panel fades in as it slides up: a frame after it is switched on the city still
// shows through it, a fifth of a second later it is whole.
TEST(Screens, APanelFadesInAsItComes) {
    const fs::path folder = NewFolder();
    ASSERT_FALSE(folder.empty());
    {
        Session session(RunOptions{}, folder.string());
        for (const char* line :
             {"start \"Gangster Mode\" level 0", "until active AnimationsHandler.SkipBton within 10",
              "wait 1", "press AnimationsHandler.SkipBtonFn", "until enabled GameManager within 10",
              "press GameManager.InsPnlOk", "wait 1.1",
              "enter /Player GameManager.PlayerCarScript.EnterRing", "frames 1",
              "press GameManager.CarEnterFn", "press GameManager.EngineBtnCor", "input drive 1 0",
              "wait 3", "enter GameManager.AllCars GameManager.AllLevels/TollBooth"})
            ASSERT_TRUE(Play(session, line)) << line;
        Engine& engine = session.engine();
        std::string error;
        DrawingKit* kit = SharedKit(error);
        ASSERT_TRUE(kit) << error;
        Picture before, coming, whole;
        auto draw = [&](Picture& picture) {
            ASSERT_TRUE(picture.Make(1280, 720, error)) << error;
            Painter painter(picture, kit->fonts, kit->art);
            DrawScreen(engine, painter, ScreenInput{});
        };
        draw(before);
        ASSERT_TRUE(Play(session, "frames 1"));
        const GameObject* panel = Find(engine, "/Canvas/ToolPayTax");
        ASSERT_TRUE(panel && panel->activeInHierarchy());
        draw(coming);
        ASSERT_TRUE(Play(session, "wait 0.3"));
        draw(whole);
        // The middle of the panel, clear of where it slides from.
        const Image* image = panel->GetComponent<Image>();
        ASSERT_TRUE(image);
        Box box = CanvasSpace::Of(*panel, 1280, 720).ToScreen(image->rect);
        box = {box.x + box.w * 0.2f, box.y + box.h * 0.2f, box.w * 0.6f, box.h * 0.6f};
        const double gone = MeanDifference(before, whole, box);
        const double part = MeanDifference(before, coming, box);
        EXPECT_GT(gone, 20) << "the panel hides the city under it";
        EXPECT_GT(part, 1) << "the panel has started to show";
        EXPECT_LT(part, gone * 0.6) << "a frame after it came the city shows through it";
    }
    fs::remove_all(folder);
}

// A fallen gunman reads as fallen: he lies in a dark red pool that shows round him, where
// round one still standing the ground keeps its own colour.
TEST(Screens, AFallenGunmanLiesInAPoolAndAStandingOneDoesNot) {
    ShotRun run;
    ASSERT_TRUE(run.session);
    {
        Session& session = *run.session;
        ASSERT_NO_FATAL_FAILURE(PlayTheMansion(
            session, {},
            {"until field GameManager.LevelCompleteCounter >= 1 within 240", "autopilot off",
             "wait 0.3", "shot fight"}));
        Engine& engine = session.engine();
        const std::optional<WorldView> view = CameraView(engine, 1280, 720);
        ASSERT_TRUE(view);
        // One gunman of each kind on the picture, clear of its edges.
        const GameObject *fallen = nullptr, *standing = nullptr;
        const GameObject* enemies = Find(engine, "/World/Levels/Level5/Enemies");
        ASSERT_TRUE(enemies);
        for (const auto& enemy : enemies->children()) {
            const Vec2 at = OnPicture(*view, enemy->position());
            const float edge = 3 * view->pixelsPerMetre;
            if (at.x < edge || at.y < edge || at.x > 1280 - edge || at.y > 720 - edge) continue;
            (enemy->GetComponent<Health>()->IsDead() ? fallen : standing) = enemy.get();
        }
        ASSERT_TRUE(fallen && standing) << "a fallen and a standing gunman in the picture";
        const PngFile picture = run.Shot("fight");
        ASSERT_TRUE(picture.ok());
        // How much redder than green the picture is, at four points `metres` round `who`.
        auto redness = [&](const GameObject& who, float metres) {
            const Vec2 at = OnPicture(*view, who.position());
            const float r = metres * view->pixelsPerMetre;
            int sum = 0;
            for (Vec2 d : {Vec2{r, 0}, Vec2{-r, 0}, Vec2{0, r}, Vec2{0, -r}}) {
                const Pixel p = picture.At(at.x + d.x, at.y + d.y);
                sum += p.r - p.g;
            }
            return sum / 4;
        };
        // Close round each of them against the ground a little further off.
        auto pool = [&](const GameObject& who) { return redness(who, 1.2f) - redness(who, 2.6f); };
        EXPECT_GT(pool(*fallen), 20) << "a pool round the fallen";
        EXPECT_LT(std::abs(pool(*standing)), 10) << "none round the standing";
    }
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Screens, OneScenarioDrawsTheSamePicturesEveryTime) {
    const fs::path first = NewFolder(), second = NewFolder();
    ASSERT_FALSE(first.empty() || second.empty());
    for (const fs::path& shots : {first, second}) {
        RunOptions options;
        options.shotsDir = shots.string();
        options.writeShot = WriteShot;
        const ScenarioResult result =
            RunScenarioFile(options, kRoot + "/scenarios/screens_walkthrough.scn");
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(first)) {
        const std::string a = Bytes(entry.path()), b = Bytes(second / entry.path().filename());
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << entry.path().filename() << " differs between two runs";
        ++compared;
    }
    EXPECT_GE(compared, 20);
    fs::remove_all(first);
    fs::remove_all(second);
}

TEST(Looks, ValidateNamesEveryLookWithoutItsArt) {
    std::string words[] = {"mobtown", "validate", kRoot + "/tests/fixtures/looks/bad_looks.json"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine(3, argv, out, err), 1);
    const std::string file = words[2];
    EXPECT_EQ(out.str(),
              file +
                  ": /Canvas/Missing:Look.art: names no art: resources/art/no_such_panel.svg "
                  "is missing\n" +
                  file +
                  ": /Canvas/Missing:Look.icon: names no art: resources/art/"
                  "icon_nowhere.svg is missing\n" +
                  file +
                  ": /Canvas/Missing:Look.tint: \"gold\" is no colour (#RRGGBB or "
                  "#RRGGBBAA)\n" +
                  file +
                  ": /Canvas/Escaping:Look.art: \"../../etc/passwd\" is no art name "
                  "(lower-case letters, digits, _)\n" +
                  file +
                  ": /Canvas/Escaping:Look.follows: \"mouse\" is neither \"stick\" nor "
                  "\"steering\"\n" +
                  file +
                  ": /Walker:Look.art: names no art: resources/art/stranger_head.svg is "
                  "missing\n" +
                  file +
                  ": /Walker:Look.art: names no art: resources/art/stranger_torso.svg is "
                  "missing\n" +
                  file +
                  ": /Walker:Look.art: names no art: resources/art/stranger_arm.svg is "
                  "missing\n" +
                  file +
                  ": /Walker:Look.art: names no art: resources/art/stranger_leg.svg is "
                  "missing\n" +
                  file +
                  ": /Dot:SpriteRenderer.sprite: \"DotOff\" is no art name (lower-case "
                  "letters, digits, _)\n");
}

}  // namespace
}  // namespace mobtown
