// The screens of a level as a person meets them with the banners on (the two top banners
// the menu leaves up, the bottom-left rectangle where the game asks for it): after every
// frame of the intro, the walk, the drive, the toll, the fight, the pause menu and the
// settings over each HUD, the reward offer, the level-complete and fail menus, no button,
// slider, HUD control, counter or minimap lies under a banner shown, off the screen, or
// on another one; a panel or menu over the HUD covers every control it reaches wholly,
// and a tap there lands on the panel.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/runner/scenario_session.h"
#include "app/render/pointer_target.h"
#include "platform/kits/minimap.h"
#include "platform/ui/ui.h"
#include "scenario_session_fixture.h"
#include "screen_layout.h"

namespace mobtown {
namespace {

// The HUDs: what the player works and reads while playing.
const char* const kHuds[] = {"/Canvas/PlayerHUD", "/Canvas/UI", "/Canvas/MiniMapFolder",
                             "/Canvas/TpsPlayerKillsCount"};
// The marks laid over the game's middle on purpose: they point at what is aimed at.
const char* const kAimMarks[] = {"Crosshair", "HitMarker"};
// Pictures this big are panels: boxes and curtains over the game.
constexpr float kPanelWidth = 600, kPanelHeight = 300;

struct Piece {
    const GameObject* object;
    std::string path;
    Rect rect;
};

bool Below(const GameObject* object, const GameObject* ancestor) {
    for (const GameObject* at = object; at; at = at->parent())
        if (at == ancestor) return true;
    return false;
}

bool InHud(const std::string& path) {
    for (const char* hud : kHuds)
        if (path.starts_with(hud)) return true;
    return false;
}

// What the screen shows, in drawing order: the controls a person works or reads, and the
// panels over them.
struct Screen {
    std::vector<Piece> controls, panels;
    std::vector<std::pair<size_t, size_t>> drawnBefore;  // (control, panel drawn after it)

    // `inPiece`: below a HUD piece, whose pictures are its own (the minimap's frame and
    // icons).
    void Visit(const GameObject& object, bool inPiece = false) {
        if (!object.activeInHierarchy()) return;
        if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && !canvas->enabled())
            return;
        const std::string path = object.Path();
        const Button* button = object.GetComponent<Button>();
        const Slider* slider = object.GetComponent<Slider>();
        const Image* image = object.GetComponent<Image>();
        const Text* text = object.GetComponent<Text>();
        const MinimapDisplay* minimap = object.GetComponent<MinimapDisplay>();
        auto on = [](const Behaviour* b) { return b && b->enabled(); };
        bool aimMark = false;
        for (const char* mark : kAimMarks) aimMark = aimMark || object.name() == mark;
        if (on(button)) {
            Add(controls, object, button->rect);
        } else if (on(slider)) {
            Add(controls, object, slider->rect);
        } else if (inPiece) {
        } else if (InHud(path) && !aimMark && (on(image) || on(text) || on(minimap))) {
            Add(controls, object, on(image) ? image->rect : text ? text->rect : Rect{});
            inPiece = true;
        } else if (on(image) && image->rect.width >= kPanelWidth &&
                   image->rect.height >= kPanelHeight) {
            for (size_t c = 0; c < controls.size(); ++c)
                if (!Below(controls[c].object, &object)) drawnBefore.emplace_back(c, panels.size());
            Add(panels, object, image->rect);
        }
        for (const auto& child : object.children()) Visit(*child, inPiece);
    }
    static void Add(std::vector<Piece>& to, const GameObject& object, Rect rect) {
        to.push_back({&object, object.Path(), rect});
    }
};

class LevelScreensLayout : public ScenarioSessionTest {
  protected:
    void SetUp() override {
        ScenarioSessionTest::SetUp();
        session_->afterFrame = [this](Engine& engine) { Check(engine); };
    }
    // Starts level `level` and puts up the top banners, as the menu leaves them.
    void StartWithBanners(int level) {
        Line("prefs TotalCash int 1500");
        Line("start \"Gangster Mode\" level " + std::to_string(level));
        Line("until active AnimationsHandler.SkipBton within 10");
        Line("call CallAds.showAdMobBannerTopLeft");
        Line("call CallAds.showAdMobBannerTopRight");
        Line("wait 1");
        ASSERT_EQ(Banners(), 2u) << "the top banners are up";
    }
    size_t Banners() { return ShownBanners(session_->app().ads()).size(); }

    // Each fault of the screen as it stands now, reported the first time it shows.
    void Check(Engine& engine) {
        ++checked_;
        for (const std::string& fault : Faults(engine))
            if (faults_.insert(fault).second)
                ADD_FAILURE() << fault << " (at " << engine.realTime << " s)";
    }
    std::vector<std::string> Faults(const Engine& engine) {
        std::vector<std::string> faults;
        auto fault = [&](bool holds, const std::string& what) {
            if (!holds) faults.push_back(what);
        };
        Screen screen;
        for (const GameObject* root : engine.Roots()) screen.Visit(*root);
        const std::vector<Rect> banners = ShownBanners(session_->app().ads());
        // A control a panel drawn after it reaches is hidden when one such panel covers it
        // wholly; a tap on it then lands on a panel.
        std::vector<bool> hidden(screen.controls.size(), false);
        std::vector<const Piece*> reachedBy(screen.controls.size(), nullptr);
        for (auto [c, p] : screen.drawnBefore) {
            const Piece& control = screen.controls[c];
            const Piece& panel = screen.panels[p];
            if (!Overlap(control.rect, panel.rect)) continue;
            reachedBy[c] = &panel;
            if (!Inside(control.rect, panel.rect) || hidden[c]) continue;
            hidden[c] = true;
            const Vec2 middle{control.rect.x + control.rect.width / 2,
                              control.rect.y + control.rect.height / 2};
            const PointerTarget tapped =
                WidgetUnder(engine, {middle.x / 1.5f, (1080 - middle.y) / 1.5f}, 1280, 720);
            const GameObject* under = tapped.widget ? tapped.widget->gameObject() : nullptr;
            bool onPanel = false;
            for (const Piece& over : screen.panels) onPanel = onPanel || Below(under, over.object);
            fault(onPanel && !Below(under, control.object),
                  "a tap on " + control.path + " behind " + panel.path + " reaches it");
        }
        for (size_t c = 0; c < screen.controls.size(); ++c)
            fault(!reachedBy[c] || hidden[c], screen.controls[c].path + " shows from behind " +
                                                  (reachedBy[c] ? reachedBy[c]->path : ""));
        for (size_t i = 0; i < screen.controls.size(); ++i) {
            if (hidden[i]) continue;
            const Piece& control = screen.controls[i];
            fault(Inside(control.rect, kScreen), control.path + " lies off the screen");
            if (const Button* button = control.object->GetComponent<Button>();
                button && button->enabled())
                fault(control.rect.width >= kFingertip && control.rect.height >= kFingertip,
                      control.path + " is too small for a finger");
            for (const Rect& banner : banners)
                fault(!Overlap(control.rect, banner), control.path + " lies under a banner");
            for (size_t j = i + 1; j < screen.controls.size(); ++j) {
                const Piece& other = screen.controls[j];
                if (hidden[j] || Below(other.object, control.object) ||
                    Below(control.object, other.object))
                    continue;
                fault(!Overlap(control.rect, other.rect), control.path + " overlaps " + other.path);
            }
        }
        return faults;
    }

    int checked_ = 0;
    std::set<std::string> faults_;
};

TEST_F(LevelScreensLayout, EveryScreenOfAWonLevelKeepsItsControlsClearOfTheAds) {
    ASSERT_NO_FATAL_FAILURE(StartWithBanners(0));
    // The intro, then its skip (a rewarded ad) and the level's instructions.
    Line("wait 2");
    Line("press AnimationsHandler.SkipBtonFn");
    Line("until enabled GameManager within 10");
    Line("wait 1");
    Line("press GameManager.InsPnlOk");
    Line("ads user close");
    // On foot: the pause menu with the rectangle banner, the settings over it and each
    // of its tabs, and the settings alone from the HUD.
    Line("wait 1");
    Line("press GameManager.PauseFn");
    Line("wait 1");
    EXPECT_EQ(Banners(), 3u) << "the rectangle banner comes with the pause menu";
    Line("press GameManager.SettingFn");
    for (int tab : {1, 2, 0}) {
        Line("press GameManager.ChangeSettingBtons " + std::to_string(tab));
        Line("wait 0.2");
    }
    Line("press GameManager.ResumeFn");
    Line("wait 0.5");
    Line("press GameManager.SettingFn");
    Line("wait 0.5");
    Line("press GameManager.ResumeFn");
    // The bot walks to the car and drives off; paused at the wheel, then on to the end.
    Line("autopilot on");
    Line("until active /Canvas/UI within 60");
    Line("wait 3");
    Line("autopilot off");
    Line("press GameManager.PauseFn");
    Line("wait 1");
    Line("press GameManager.SettingFn");
    Line("wait 0.5");
    Line("press GameManager.ResumeFn");
    Line("autopilot on");
    Line("until active GameManager.Rewards[0] within 240");
    Line("wait 1");
    Line("autopilot off");
    Line("press GameManager.decline");
    Line("until active GameManager.Panels[2] within 10");
    Line("wait 1");
    EXPECT_GT(checked_, 3000);
}

TEST_F(LevelScreensLayout, TheFailMenuKeepsItsButtonsClearOfTheAds) {
    ASSERT_NO_FATAL_FAILURE(StartWithBanners(1));
    Line("press AnimationsHandler.SkipBtonFn");
    Line("until enabled GameManager within 10");
    Line("enter /Player GameManager.AllLevels/FailZone");
    Line("until active GameManager.Panels[0] within 10");
    Line("wait 1");
    EXPECT_EQ(Banners(), 3u) << "the rectangle banner comes with the fail menu";
    EXPECT_GT(checked_, 300);
}

}  // namespace
}  // namespace mobtown
