// Touches as scripts read them frame by frame, the drag events they raise on the drag area
// a finger goes down on, and which widgets lie under a screen point, topmost first.
#include "platform/ui/touch.h"

#include <gtest/gtest.h>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/drag.h"
#include "probe_type.h"

namespace mobtown {

// Notes each drag event with the pointer data the event's operations see.
class DragProbe : public Script {
    MOBTOWN_COMPONENT(DragProbe, Script)
  public:
    // Probes are made by the scene build, so a test cannot hand them its list directly. SetUp
    // points this at the test's journal and TearDown clears it; it must be set whenever an event
    // can arrive, because Note writes through it.
    static std::vector<std::string>* journal;
    // Reads the pointer data while the event is being raised. An entry looks like "Pad drag at
    // 60,55 by 10,5 from 50,50": the position, the movement and the point of the press.
    void Note(const char* what) {
        const PointerData& p = DragArea::Current();
        journal->push_back(gameObject()->name() + " " + what + " at " + Xy(p.position) + " by " +
                           Xy(p.delta) + " from " + Xy(p.pressPosition));
    }
    void Began() { Note("begin"); }
    void Dragged() { Note("drag"); }
    void Ended() { Note("end"); }
    // The cast drops fractions, so the tests keep to whole coordinates to get exact texts.
    static std::string Xy(Vec2 v) {
        return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
    }
};
std::vector<std::string>* DragProbe::journal = nullptr;
MOBTOWN_PROBE_TYPE(DragProbe)
void DragProbe::Describe(Describer<DragProbe>& d) {
    // These are the names that the "call" entries written by Area refer to.
    MOBTOWN_OP(d, Began);
    MOBTOWN_OP(d, Dragged);
    MOBTOWN_OP(d, Ended);
}

namespace {

using Journal = std::vector<std::string>;

// A drag area named `name` over `rect`, whose events reach the DragProbe on its own object.
std::string Area(const std::string& name, const std::string& rect, const std::string& extra = "") {
    // The path puts the area directly under /Canvas, which is where Load hangs the objects it is
    // given.
    const std::string self = "/Canvas/" + name + ":DragProbe";
    // `extra` is pasted straight after the name, so when it is not empty it has to start with its
    // own comma, as in `, "active": false`.
    return R"({"name": ")" + name + R"(")" + extra + R"(, "components": [{"type": "DragProbe"},
        {"type": "DragArea", "rect": )" +
           rect + R"(, "onBeginDrag": [{"target": ")" + self + R"(", "call": "Began"}],
         "onDrag": [{"target": ")" +
           self + R"(", "call": "Dragged"}],
         "onEndDrag": [{"target": ")" +
           self + R"(", "call": "Ended"}]}]})";
}

class TouchTest : public ::testing::Test {
  protected:
    RunState run;
    // The engine is a member and is already built when this runs, so clearing the log here also
    // drops what its start may have written.
    void SetUp() override {
        DragProbe::journal = &journal;
        run.log.Clear();
    }
    void TearDown() override { DragProbe::journal = nullptr; }

    // Wraps the given objects, a comma-separated JSON list without brackets, in a scene with one
    // canvas. Build returns its problems as a list of strings; comparing it with an empty Journal
    // prints them when there are some.
    void Load(const std::string& canvasChildren) {
        ParseResult parsed = ParseText(
            R"({"scene": "Touch", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
                                           "children": [)" +
                canvasChildren + "]}]}",
            "touch.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        ASSERT_EQ(engine.Build(*parsed.blueprint, nullptr, true), Journal{});
    }
    void Frame() { engine.Step(1.0f / 60); }
    // Hands over the events so far and leaves the journal empty, so each check sees just what
    // happened since the one before.
    Journal Take() { return std::exchange(journal, {}); }
    static std::vector<std::string> Names(const std::vector<UIElement*>& hits) {
        std::vector<std::string> names;
        for (UIElement* e : hits) names.push_back(e->gameObject()->name() + ":" + e->Type().name);
        return names;
    }

    Journal journal;
    // Declared after `run` and `journal` so that it is destroyed before them: its settings point
    // at `run`.
    Engine engine{EngineSettings{"/nonexistent", &run}};
};

TEST_F(TouchTest, RaycastListsShownWidgetsUnderThePointTopmostFirst) {
    Load(R"({"name": "Back", "components": [{"type": "Image", "rect": [0, 0, 100, 100]}]},
            {"name": "Front", "components": [{"type": "Button", "rect": [50, 50, 100, 100]}],
             "children": [{"name": "Label", "components": [{"type": "Text", "rect": [60, 60, 10, 10]}]}]},
            {"name": "Hidden", "active": false, "components": [{"type": "Image", "rect": [0, 0, 500, 500]}]},
            {"name": "Off", "components": [{"type": "Image", "enabled": false, "rect": [0, 0, 500, 500]}]})");
    // The point lies in Label (60 to 70), Front (50 to 150) and Back (0 to 100). A child comes
    // before its parent, and a later sibling before an earlier one. Hidden and Off cover the point
    // as well, and would be listed if an inactive object or a disabled widget counted.
    EXPECT_EQ(Names(UiRaycast(65, 65)), (Journal{"Label:Text", "Front:Button", "Back:Image"}));
    EXPECT_EQ(Names(UiRaycast(10, 10)), Journal{"Back:Image"});
    EXPECT_EQ(Names(UiRaycast(100, 100)),
              Journal{"Front:Button"});  // Back's right edge is not its own
    EXPECT_EQ(Names(UiRaycast(400, 400)), Journal{});

    engine.FindPath("/Canvas/Front")->SetActive(false);  // its child goes with it
    EXPECT_EQ(Names(UiRaycast(65, 65)), Journal{"Back:Image"});
    // Here the objects stay active; switching off the Canvas component alone takes its widgets out
    // of the answer.
    engine.FindPath("/Canvas")->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(Names(UiRaycast(10, 10)), Journal{});
}

TEST_F(TouchTest, DragAcrossFramesBeginsMovesAndEnds) {
    Load(Area("Pad", "[0, 0, 200, 100]"));
    ASSERT_TRUE(Touchscreen::Press(50, 50));
    EXPECT_EQ(Touchscreen::touchCount(), 0);  // nothing until a frame sees it
    Frame();
    ASSERT_EQ(Touchscreen::touchCount(), 1);
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Take(), Journal{"Pad begin at 50,50 by 0,0 from 50,50"});

    ASSERT_TRUE(Touchscreen::MoveTo(60, 55));
    Frame();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Touchscreen::GetTouch(0).deltaPosition, (Vec2{10, 5}));
    EXPECT_EQ(Take(), Journal{"Pad drag at 60,55 by 10,5 from 50,50"});

    // A frame without a move keeps the touch on the screen but resets its delta, and raises no
    // drag event.
    Frame();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Touchscreen::GetTouch(0).deltaPosition, (Vec2{0, 0}));
    EXPECT_EQ(Take(), Journal{});

    // The finger leaves the area on its way: the drag goes on until it lifts.
    ASSERT_TRUE(Touchscreen::MoveTo(300, 40));
    // The move and the lift fall into the same frame, so the area hears a drag and then the end.
    // Both carry the frame's whole movement: 300 - 60 = 240 and 40 - 55 = -15.
    ASSERT_TRUE(Touchscreen::Release());
    Frame();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Take(), (Journal{"Pad drag at 300,40 by 240,-15 from 50,50",
                               "Pad end at 300,40 by 240,-15 from 50,50"}));
    // A lifted touch is readable for the one frame in which it is Ended, then it is gone.
    Frame();
    EXPECT_EQ(Touchscreen::touchCount(), 0);
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(TouchTest, PressGoesToTheTopmostDragAreaUnderIt) {
    Load(Area("Lower", "[0, 0, 100, 100]") + "," + Area("Upper", "[50, 0, 100, 100]"));
    // At x = 75 the point is inside both Lower (0 to 100) and Upper (50 to 150); Upper comes later
    // on the canvas and takes the whole drag.
    Touchscreen::Press(75, 10);
    Frame();
    // Lifting without having moved raises an end with no drag before it.
    Touchscreen::Release();
    Frame();
    EXPECT_EQ(Take(), (Journal{"Upper begin at 75,10 by 0,0 from 75,10",
                               "Upper end at 75,10 by 0,0 from 75,10"}));

    // Outside every area the touch is still read, and no drag begins.
    Touchscreen::Press(400, 10);
    Frame();
    EXPECT_EQ(Touchscreen::touchCount(), 1);
    Touchscreen::MoveTo(420, 10);
    Frame();
    EXPECT_EQ(Touchscreen::GetTouch(0).deltaPosition, (Vec2{20, 0}));
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(TouchTest, AreaHiddenDuringADragHearsNoMore) {
    Load(Area("Pad", "[0, 0, 100, 100]"));
    Touchscreen::Press(10, 10);
    Frame();
    // Hidden after the begin and before the move is seen, so neither the drag nor the end reaches
    // the probe, while the touch itself still runs on to Ended.
    engine.FindPath("/Canvas/Pad")->SetActive(false);
    Touchscreen::MoveTo(20, 10);
    Touchscreen::Release();
    Frame();
    EXPECT_EQ(Take(), Journal{"Pad begin at 10,10 by 0,0 from 10,10"});
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(TouchTest, DriverRefusesWhatOneFingerCannotDo) {
    EXPECT_FALSE(Touchscreen::MoveTo(1, 1));
    EXPECT_FALSE(Touchscreen::Release());
    ASSERT_TRUE(Touchscreen::Press(1, 1));
    // The refused press leaves the first one as it was: the touch still ends at 1,1 below.
    EXPECT_FALSE(Touchscreen::Press(2, 2));
    // A tap between two frames: Began in one frame, Ended in the next.
    ASSERT_TRUE(Touchscreen::Release());
    EXPECT_FALSE(Touchscreen::Press(3, 3));  // the lift has not been seen yet
    // The lift is already waiting, yet this frame shows Began; holding the lift back for one frame
    // lets a script see even the shortest tap go down.
    Frame();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Touchscreen::GetTouch(0).position, (Vec2{1, 1}));
    // A new press may follow the frame that ended the last touch.
    ASSERT_TRUE(Touchscreen::Press(3, 3));
    Frame();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Touchscreen::GetTouch(0).position, (Vec2{3, 3}));
}

TEST_F(TouchTest, TouchOutsideTheOnesOnScreenIsAnErrorReadAsEnded) {
    Touchscreen::Press(1, 1);
    Frame();
    // Index 1 is one past the single touch at index 0. The caller gets a touch that reads as
    // lifted, and the log names both the index and the number on the screen.
    EXPECT_EQ(Touchscreen::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_TRUE(run.log.Contains("touch 1 asked for with 1 on the screen"));
}

TEST_F(TouchTest, EachRunHasItsOwnTouches) {
    Touchscreen::Press(5, 5);
    Frame();
    {
        // Both engines share one RunState, so the empty touch list shows that touches belong to
        // the engine. The static calls follow the newer engine while it lives and go back to the
        // first when it ends.
        Engine next{EngineSettings{"/nonexistent", &run}};
        EXPECT_EQ(Touchscreen::touchCount(), 0);
        EXPECT_EQ(DragArea::Current().position, (Vec2{0, 0}));
    }
    EXPECT_EQ(Touchscreen::touchCount(), 1);
}

}  // namespace
}  // namespace mobtown
