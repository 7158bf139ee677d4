// Flat contacts on the fortune wheel: shapes that turn with their objects through the
// hierarchy, enter messages only on a new overlap, triggers against collisions, and the
// pairs that never meet.
#include "platform/physics/physics2d.h"

#include <gtest/gtest.h>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"
#include "probe_type.h"

namespace mobtown {

// Writes down each enter message it hears as receiver, kind and other side, for example "Segment
// trigger Pointer". Exit messages are not recorded.
class Contact2DProbe : public Script {
    MOBTOWN_COMPONENT(Contact2DProbe, Script)
  public:
    // Shared by the probes of every engine a test makes, and owned by the fixture. It must be set
    // before the first step, because Note does not check it.
    static std::vector<std::string>* journal;
    bool destroyOther = false;
    void OnTriggerEnter2D(Collider2D& other) override {
        // Noted before the other object is destroyed, while its name can still be read.
        Note("trigger", other);
        if (destroyOther) gameObject()->engine().Destroy(other.gameObject());
    }
    void OnCollisionEnter2D(Collider2D& other) override { Note("collision", other); }
    void Note(const char* what, Collider2D& other) {
        journal->push_back(gameObject()->name() + " " + what + " " + other.gameObject()->name());
    }
};
std::vector<std::string>* Contact2DProbe::journal = nullptr;
MOBTOWN_PROBE_TYPE(Contact2DProbe)
void Contact2DProbe::Describe(Describer<Contact2DProbe>&) {}

namespace {

using Journal = std::vector<std::string>;

class Physics2DTest : public ::testing::Test {
  protected:
    void SetUp() override { Contact2DProbe::journal = &journal; }
    void TearDown() override { Contact2DProbe::journal = nullptr; }

    template <class Shape>
    Shape* Add(const std::string& name, Vec3 at, bool trigger, GameObject* parent = nullptr) {
        GameObject* object = engine.CreateObject(name, parent);
        // The position is relative to the parent, or to the world when there is none.
        object->localPosition = at;
        auto* shape = object->AddComponent<Shape>();
        shape->isTrigger = trigger;
        object->AddComponent<Contact2DProbe>();
        return shape;
    }
    // The wheel: a body at the origin turned by `degrees`, with one long spoke-shaped
    // segment trigger reaching from its center along its x axis; the pointer is a small
    // box at 45 degrees, 1.5 * sqrt(2) from the center.
    GameObject* Wheel() {
        GameObject* wheel = engine.CreateObject("Wheel");
        wheel->AddComponent<Rigidbody2D>();
        auto* segment = Add<BoxCollider2D>("Segment", {}, true, wheel);
        // With this size and offset the spoke covers x from 0 to 4 and is 0.1 thick to either side
        // of its axis. The pointer, about 2.12 from the center, is therefore within its reach.
        // Only the wheel has a body, which is enough for the pair to meet.
        segment->size = {4, 0.2f};
        segment->offset = {2, 0};
        auto* pointer = Add<BoxCollider2D>("Pointer", {1.5f, 1.5f, 0}, false);
        pointer->size = {0.2f, 0.2f};
        return wheel;
    }
    void Step() { engine.Step(1.0f / 60); }
    // Hands over the messages and empties the journal, so each check sees only what came since the
    // last one.
    Journal Take() { return std::exchange(journal, {}); }

    Journal journal;
    // The root folder need not exist, since the tests build their objects in code or from text
    // held in the test.
    Engine engine{EngineSettings{"/nonexistent"}};
};

TEST_F(Physics2DTest, TurningSegmentEntersThePointerByItsTrueShape) {
    GameObject* wheel = Wheel();
    Step();
    EXPECT_EQ(Take(), Journal{});
    // At 20 degrees the pointer lies inside the spoke's bounding box but off the spoke.
    wheel->localEulerAngles.z = 20;
    // The spoke's bounding box reaches about 1.46 up and the pointer starts at 1.4, so the boxes
    // overlap. Above the pointer's x of 1.5, though, the spoke's axis is only about 0.55 high.
    Step();
    EXPECT_EQ(Take(), Journal{});
    wheel->localEulerAngles.z = 45;
    Step();
    EXPECT_EQ(Take(), (Journal{"Segment trigger Pointer", "Pointer trigger Segment"}));
    // Two degrees further on, the pointer's center is about 0.07 off the axis, still inside the
    // spoke's half thickness of 0.1.
    wheel->localEulerAngles.z = 47;  // still over it: no second entry
    Step();
    EXPECT_EQ(Take(), Journal{});
    // Turns the spoke away so that the contact ends; without this step 405 degrees would be no new
    // overlap. The journal is not read in between, so the next check also shows that this step
    // sent no enter message.
    wheel->localEulerAngles.z = 90;
    Step();
    wheel->localEulerAngles.z = 405;  // a whole turn later
    Step();
    EXPECT_EQ(Take(), (Journal{"Segment trigger Pointer", "Pointer trigger Segment"}));
}

TEST_F(Physics2DTest, OnlyTurnsThatBringTheSegmentUnderThePointerMeetIt) {
    // A segment's trigger sits near the rim, straight up from the hub; the pointer is fixed
    // at the top.
    struct Case {
        // In the segment's own frame the pointer sits 3.2 times the sine of the angle to the side,
        // and they touch up to 0.6, half the width plus the radius. At 5 degrees that is about
        // 0.28, a hit; at 22.5 degrees it is about 1.22, a miss.
        float wheelAngle;
        bool underPointer;
    };
    for (const Case& c : std::vector<Case>{{0, true},
                                           {5, true},
                                           {-5, true},
                                           {22.5f, false},
                                           {90, false},
                                           {180, false},
                                           {360, true}}) {
        SCOPED_TRACE(c.wheelAngle);
        // A new engine for each angle, so that no contact from the angle before can hide an entry.
        Engine fresh{EngineSettings{"/nonexistent"}};
        GameObject* wheel = fresh.CreateObject("Wheel");
        wheel->AddComponent<Rigidbody2D>();
        wheel->localEulerAngles.z = c.wheelAngle;
        GameObject* segment = fresh.CreateObject("Segment", wheel);
        segment->localPosition = {0, 3, 0};
        segment->AddComponent<BoxCollider2D>()->size = {0.8f, 1.6f};
        segment->GetComponent<BoxCollider2D>()->isTrigger = true;
        // Only the segment carries a probe, so a meeting gives one message here and not two.
        segment->AddComponent<Contact2DProbe>();
        GameObject* pointer = fresh.CreateObject("Pointer");
        pointer->localPosition = {0, 3.2f, 0};
        pointer->AddComponent<CircleCollider2D>()->radius = 0.2f;
        fresh.Step(1.0f / 60);
        EXPECT_EQ(Take().size(), c.underPointer ? 1u : 0u);
    }
}

TEST_F(Physics2DTest, ShapesFollowTheirObjectsThroughTheHierarchy) {
    // A pin one unit out along a parent turned a quarter turn stands straight above it.
    GameObject* rim = engine.CreateObject("Rim");
    rim->AddComponent<Rigidbody2D>();
    rim->localPosition = {10, 0, 0};
    rim->localEulerAngles = {0, 0, 90};
    // The quarter turn about (10, 0) puts the pin at (10, 1). The target is 0.25 above it, more
    // than the two radii of 0.1 together, so they do not touch yet.
    auto* pin = Add<CircleCollider2D>("Pin", {1, 0, 0}, false, rim);
    pin->radius = 0.1f;
    auto* target = Add<CircleCollider2D>("Target", {10, 1.25f, 0}, false);
    target->radius = 0.1f;
    Step();
    EXPECT_EQ(Take(), Journal{});
    pin->offset = {0.25f, 0};  // the offset turns with the pin: it now reaches 1.25 up
    Step();
    EXPECT_EQ(Take(), (Journal{"Pin collision Target", "Target collision Pin"}));
    const Shape2D placed = pin->WorldShape();
    // Checked first because std::get throws when the variant holds another shape.
    ASSERT_TRUE(std::holds_alternative<Circle>(placed));
    EXPECT_NEAR(std::get<Circle>(placed).center.x, 10, 1e-4f);
    EXPECT_NEAR(std::get<Circle>(placed).center.y, 1.25f, 1e-4f);
}

// One trigger in the pair is enough to make it a trigger contact, and both sides hear the same
// kind of message.
struct KindCase {
    const char* what;
    bool aTrigger, bTrigger;
    const char* message;
};

TEST_F(Physics2DTest, TriggerWhenEitherIsATriggerCollisionOtherwise) {
    const KindCase cases[] = {
        {"two solid shapes", false, false, "collision"},
        {"the first a trigger", true, false, "trigger"},
        {"the second a trigger", false, true, "trigger"},
        {"both triggers", true, true, "trigger"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh{EngineSettings{"/nonexistent"}};
        GameObject* a = fresh.CreateObject("A");
        a->AddComponent<BoxCollider2D>()->isTrigger = c.aTrigger;
        a->AddComponent<Rigidbody2D>();
        a->AddComponent<Contact2DProbe>();
        GameObject* b = fresh.CreateObject("B");
        // Both shapes keep their default sizes, which still overlap at this distance. Only A has a
        // body.
        b->localPosition = {0.5f, 0.5f, 0};
        b->AddComponent<CircleCollider2D>()->isTrigger = c.bTrigger;
        b->AddComponent<Contact2DProbe>();
        fresh.Step(0.1f);
        EXPECT_EQ(Take(), (Journal{std::string("A ") + c.message + " B",
                                   std::string("B ") + c.message + " A"}));
    }
}

TEST_F(Physics2DTest, PairsWithoutABodyOrOfOneBodyNeverMeet) {
    // Segments and pins of one wheel overlap one another all the time.
    GameObject* wheel = engine.CreateObject("Wheel");
    // This body takes in the shapes of all three children, so they count as parts of one thing and
    // do not meet each other.
    wheel->AddComponent<Rigidbody2D>();
    Add<BoxCollider2D>("SegmentA", {}, true, wheel);
    Add<BoxCollider2D>("SegmentB", {0.5f, 0, 0}, true, wheel);
    Add<CircleCollider2D>("Pin", {0.25f, 0, 0}, false, wheel);
    // Two loose shapes without a body.
    Add<BoxCollider2D>("LooseA", {20, 0, 0}, true);
    // Half a unit apart, these two overlap as well, but with no body on either side nothing is
    // sent.
    Add<BoxCollider2D>("LooseB", {20.5f, 0, 0}, false);
    Step();
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(Physics2DTest, ColliderSwitchedOffEntersAgainWhenBack) {
    GameObject* wheel = Wheel();
    wheel->localEulerAngles.z = 45;
    Step();
    EXPECT_EQ(Take().size(), 2u);
    auto* segment = engine.FindPath("/Wheel/Segment")->GetComponent<BoxCollider2D>();
    // Switching the collider off ends the contact without a message to the probes. Switching it on
    // again in the same place counts as a new overlap, one message for each side.
    segment->SetEnabled(false);
    Step();
    EXPECT_EQ(Take(), Journal{});
    segment->SetEnabled(true);
    Step();
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(Physics2DTest, EnterMessageMayDestroyTheOtherSide) {
    GameObject* wheel = Wheel();
    wheel->localEulerAngles.z = 45;
    // The flag goes on the segment because its side is told first, so the pointer is destroyed
    // before its own message is due.
    engine.FindPath("/Wheel/Segment")->GetComponent<Contact2DProbe>()->destroyOther = true;
    Step();
    // The pointer is gone before it hears of the segment.
    EXPECT_EQ(Take(), Journal{"Segment trigger Pointer"});
    EXPECT_EQ(engine.FindPath("/Pointer"), nullptr);
    // One more step shows that the lost contact leaves nothing behind to be sent later.
    Step();
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(Physics2DTest, SceneFieldsLoadAndBadVectorsAreErrors) {
    // Returns the errors of whichever stage failed, parsing or building; an empty list means that
    // the scene was built.
    const auto build = [&](const std::string& components) {
        ParseResult parsed = ParseText(
            R"({"scene": "W", "objects": [{"name": "X", "components": )" + components + "}]}",
            "w.json", FileKind::Scene);
        return parsed.blueprint ? engine.Build(*parsed.blueprint, nullptr, true) : parsed.errors;
    };
    ASSERT_EQ(
        build(
            R"([{"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "isTrigger": true, "offset": [1, 2],
                        "size": [3, 4]}, {"type": "CircleCollider2D", "radius": 2}])"),
        Journal{});
    GameObject* x = engine.FindPath("/X");
    auto* box = x->GetComponent<BoxCollider2D>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->offset, (Vec2{1, 2}));
    EXPECT_EQ(box->size, (Vec2{3, 4}));
    EXPECT_EQ(x->GetComponent<CircleCollider2D>()->radius, 2.0f);
    // Reads the offset through the description of the base type, which both shapes share. The two
    // numbers come back as a three-part vector with z at 0.
    EXPECT_EQ(
        Collider2D::StaticType().FindField("offset")->read(static_cast<Component*>(box)).vector,
        (Vec3{1, 2, 0}));

    // Too few numbers, a string in place of a number, and an object in place of a list. Each must
    // give exactly one error that names the component and the field.
    for (const char* bad : {R"([1])", R"([1, "2"])", R"({"x": 1})"}) {
        std::vector<std::string> errors =
            build(std::string(R"([{"type": "BoxCollider2D", "offset": )") + bad + "}]");
        ASSERT_EQ(errors.size(), 1u) << bad;
        EXPECT_NE(errors[0].find("BoxCollider2D.offset: expected [x, y]"), std::string::npos)
            << errors[0];
    }
    // The base type cannot be placed in a scene by itself; only the shapes derived from it can.
    EXPECT_NE(build(R"([{"type": "Collider2D"}])"), Journal{});
}

}  // namespace
}  // namespace mobtown
