// 3D trigger contacts found from the boxes' poses each physics step or forced by Touch,
// which pairs can report at all, what switching colliders off does to contacts, and body
// moves carried out by the step.
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"
#include "probe_type.h"

namespace mobtown {

// Notes each contact message; optionally reacts as the toll booth does, or worse.
class ContactProbe : public Script {
    // Probes are told apart in the journal by the name of the object they sit on, so two probes
    // with the same object name in one test could not be distinguished.
    MOBTOWN_COMPONENT(ContactProbe, Script)
  public:
    // Static because AddComponent makes the probes without arguments. It points at the fixture's
    // journal from SetUp to TearDown and is null outside that time; Note dereferences it without a
    // check, so no contact may be delivered then.
    static std::vector<std::string>* journal;
    enum class Reaction { None, DeactivateOther, DestroyOther };
    Reaction reaction = Reaction::None;

    // The note is written before the reaction, so the entry still appears, and the other object's
    // name and tag are still readable, when the reaction hides or destroys it.
    void OnTriggerEnter(Collider& other) override {
        Note("enter", other);
        if (reaction == Reaction::DeactivateOther) other.gameObject()->SetActive(false);
        if (reaction == Reaction::DestroyOther) gameObject()->engine().Destroy(other.gameObject());
    }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    // The entry reads receiver, what, object met and its tag, for instance "Booth enter
    // Car(Untagged)". The receiver is the probe's own object, which need not be the one that
    // carries the collider.
    void Note(const char* what, Collider& other) {
        journal->push_back(gameObject()->name() + " " + what + " " + other.gameObject()->name() +
                           "(" + other.gameObject()->tag() + ")");
    }
};
std::vector<std::string>* ContactProbe::journal = nullptr;
MOBTOWN_PROBE_TYPE(ContactProbe)
void ContactProbe::Describe(Describer<ContactProbe>&) {}

// Carries its object along x at `pace` m/s in its Update, as the traffic kit its cars.
class HandMover : public Script {
    MOBTOWN_COMPONENT(HandMover, Script)
  public:
    float pace = 0;
    void Update() override { gameObject()->localPosition.x += pace * Time::deltaTime(); }
};
MOBTOWN_PROBE_TYPE(HandMover)
void HandMover::Describe(Describer<HandMover>&) {}

namespace {

using Journal = std::vector<std::string>;

// The journal is declared before the engine, so it is destroyed after it.
class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override { ContactProbe::journal = &journal; }
    void TearDown() override { ContactProbe::journal = nullptr; }

    // Plain pointers to what the engine holds. They dangle once the object is destroyed, as
    // happens to the car when a probe reacts with DestroyOther.
    struct Made {
        GameObject* object;
        Collider* collider;
    };
    // An object with a box collider and a probe, at `at` under `parent`.
    Made Box(const std::string& name, Vec3 at, bool trigger, bool body,
             GameObject* parent = nullptr, Vec3 size = {1, 1, 1}) {
        GameObject* object = engine.CreateObject(name, parent);
        // Relative to the parent: under a moved or turned parent, `at` is not the place in the
        // world.
        object->localPosition = at;
        auto* collider = object->AddComponent<Collider>();
        collider->isTrigger = trigger;
        collider->size = size;
        // Without a body of its own, the collider belongs to the body of a parent that has one;
        // the bumper tests rely on that.
        if (body) object->AddComponent<Rigidbody>();
        object->AddComponent<ContactProbe>();
        return {object, collider};
    }
    // The toll booth: a 2 m trigger cube at the origin tagged "ToolTax".
    Made Booth() {
        // Two metres wide and centred, it reaches from -1 to 1 on each axis. A unit box on the x
        // axis, half a metre deep on either side, therefore touches it up to x = 1.5.
        Made booth = Box("Booth", {}, true, false, nullptr, {2, 2, 2});
        booth.object->SetTag("ToolTax");
        return booth;
    }
    void Step() { engine.Step(1.0f / 60); }
    // Hands over the entries and leaves the journal empty, so each call covers what came since the
    // one before. Called without using the result, it throws away messages the test does not care
    // about.
    Journal Take() { return std::exchange(journal, {}); }
    PhysicsWorld& World() { return engine.GetSystem<PhysicsWorld>(); }

    Journal journal;
    Engine engine{EngineSettings{"/nonexistent"}};
};

TEST_F(PhysicsTest, MovingIntoAVolumeEntersOnceAndMovingOutExits) {
    Booth();
    // The near face starts at 4.5, well clear of the booth's face at 1.
    Made car = Box("Car", {5, 0, 0}, false, true);
    Step();
    EXPECT_EQ(Take(), Journal{});
    car.object->localPosition.x = 1.5f;  // faces meet: that is touching
    Step();
    // The volume hears before the body that came into it. That order matters where a reaction
    // destroys the other side before its turn.
    EXPECT_EQ(Take(), (Journal{"Booth enter Car(Untagged)", "Car enter Booth(ToolTax)"}));
    // Deeper in, but still the same contact, so a stay is silent.
    car.object->localPosition.x = 0.5f;
    Step();
    EXPECT_EQ(Take(), Journal{});
    // The near face is now at 1.1, a gap of 0.1 m.
    car.object->localPosition.x = 1.6f;
    Step();
    EXPECT_EQ(Take(), (Journal{"Booth exit Car(Untagged)", "Car exit Booth(ToolTax)"}));
}

TEST_F(PhysicsTest, TurnedVolumeIsMetByItsTrueShapeNotItsBounds) {
    // A long bar turned 45 degrees about the vertical: the point on the bar and its mirror
    // image across the x axis both lie in the bar's bounding box; only the first touches it.
    Made bar = Box("Bar", {}, true, false, nullptr, {4, 0.2f, 0.2f});
    // The bar's half length of 2 m now spans about 1.41 m along both x and z, so its bounding box
    // is nearly a square of 3 m.
    bar.object->localEulerAngles = {0, 45, 0};
    // Taken from the bar's own rotation, so the point is on the bar whichever way a positive angle
    // turns. It lies 1.2 m out, about 0.85 m in x and in z.
    const Vec3 along = bar.object->rotation().Rotate({1, 0, 0}) * 1.2f;
    Box("On", along, false, true, nullptr, {0.2f, 0.2f, 0.2f});
    // The mirrored point is 1.2 m away from the bar's axis, far more than the 0.1 m half thickness
    // plus the small box's reach. A test of bounds alone would add entries for it.
    Box("Off", {along.x, 0, -along.z}, false, true, nullptr, {0.2f, 0.2f, 0.2f});
    Step();
    EXPECT_EQ(Take(), (Journal{"Bar enter On(Untagged)", "On enter Bar(Untagged)"}));
}

// Each flag says what one side carries; oneBodyForBoth instead puts a single Rigidbody on a parent
// of both. whyNot is compared as exact text.
struct PairCase {
    const char* what;
    bool volumeTrigger, moverTrigger, volumeBody, moverBody, oneBodyForBoth;
    const char* whyNot;  // null: the pair reports
};

TEST_F(PhysicsTest, PairReportsOnlyWithATriggerAndABodyOnOneSide) {
    const PairCase cases[] = {
        {"trigger met by a body", true, false, false, true, false, nullptr},
        {"trigger carrying the body", true, false, true, false, false, nullptr},
        {"two triggers, one with a body", true, true, false, true, false, nullptr},
        {"no trigger", false, false, true, true, false, "neither collider is a trigger"},
        {"no body", true, false, false, false, false, "neither collider belongs to a Rigidbody"},
        {"both parts of one body", true, false, false, false, true,
         "both colliders belong to the same Rigidbody"},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, since the boxes all stand at the origin and would otherwise
        // meet those of the case before. The probes still write to the fixture's journal through
        // the static pointer.
        Engine fresh{EngineSettings{"/nonexistent"}};
        GameObject* holder = nullptr;
        if (c.oneBodyForBoth) {
            holder = fresh.CreateObject("Holder");
            holder->AddComponent<Rigidbody>();
        }
        // No position is set, so volume and mover share one place and their contact depends on the
        // pair rules alone.
        const auto make = [&](const char* name, bool trigger, bool body) {
            GameObject* object = fresh.CreateObject(name, holder);
            auto* collider = object->AddComponent<Collider>();
            collider->isTrigger = trigger;
            if (body) object->AddComponent<Rigidbody>();
            object->AddComponent<ContactProbe>();
            return collider;
        };
        Collider* volume = make("Volume", c.volumeTrigger, c.volumeBody);
        Collider* mover = make("Mover", c.moverTrigger, c.moverBody);
        // Asked before the first step: the answer comes from the components as set up, not from
        // contacts already found.
        const char* why = PhysicsWorld::WhyNoContact(*mover, *volume);
        EXPECT_STREQ(why, c.whyNot);
        fresh.Step(0.1f);  // the two overlap where they stand
        // A reporting pair gives two entries, one from the probe on either side.
        EXPECT_EQ(Take().size(), c.whyNot ? 0u : 2u);
        // Touch must agree with WhyNoContact. In the reporting cases the pair already touches
        // here, and Touch still answers true.
        EXPECT_EQ(fresh.GetSystem<PhysicsWorld>().Touch(*mover, *volume, true),
                  c.whyNot == nullptr);
    }
}

TEST_F(PhysicsTest, TouchReportsAtTheNextStepAsAnOverlapWould) {
    Made booth = Booth();
    // Far out of reach, so whatever is reported next comes from Touch and not from an overlap.
    Made car = Box("Car", {50, 0, 0}, false, true);
    ASSERT_TRUE(World().Touch(*car.collider, *booth.collider, true));
    // Touch sends nothing itself; the messages wait for the step.
    EXPECT_EQ(Take(), Journal{});
    Step();
    // Here the first argument of Touch hears first, the reverse of the order an overlap gave these
    // two.
    EXPECT_EQ(Take(), (Journal{"Car enter Booth(ToolTax)", "Booth enter Car(Untagged)"}));
    ASSERT_TRUE(World().Touch(*car.collider, *booth.collider, true));  // already touching
    Step();
    EXPECT_EQ(Take(), Journal{});
    ASSERT_TRUE(World().Touch(*car.collider, *booth.collider, false));
    Step();
    EXPECT_EQ(Take(), (Journal{"Car exit Booth(ToolTax)", "Booth exit Car(Untagged)"}));

    // Two boxes that overlap in space stay touching whatever Touch says.
    car.object->localPosition.x = 0;
    Step();
    // Drops the enter messages of the real overlap.
    Take();
    // True says the pair is one that can report, not that the contact ended.
    ASSERT_TRUE(World().Touch(*car.collider, *booth.collider, false));
    Step();
    EXPECT_EQ(Take(), Journal{});

    Made wall = Box("Wall", {50, 0, 0}, false, false);
    // A wall without a trigger, met by a car without one, is refused although the car has a body.
    EXPECT_FALSE(World().Touch(*car.collider, *wall.collider, true));
    Step();
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(PhysicsTest, ColliderSwitchedOffLeavesWithoutAnExitAndEntersAgainWhenBack) {
    // The jail gate: its collider is disabled once touched, so it fires once.
    Made gate = Booth();
    // Its near face is at 0.5, inside the booth.
    Made player = Box("Player", {1, 0, 0}, false, true);
    Step();
    EXPECT_EQ(Take().size(), 2u);
    gate.collider->SetEnabled(false);
    // Two steps, so an exit that came one step late would show as well.
    Step();
    Step();
    EXPECT_EQ(Take(), Journal{});
    // The contact was forgotten when the collider went off, so the same overlap counts as a new
    // one and both sides hear an enter again.
    gate.collider->SetEnabled(true);
    Step();
    EXPECT_EQ(Take().size(), 2u);

    // A forced contact goes with the collider too.
    player.object->localPosition.x = 50;
    Step();
    Take();
    ASSERT_TRUE(World().Touch(*player.collider, *gate.collider, true));
    Step();
    EXPECT_EQ(Take().size(), 2u);
    // Off and on again with no step between. The contact is dropped at the switch itself, and at x
    // = 50 there is no overlap to find it again, so neither an exit nor an enter follows.
    gate.object->SetActive(false);
    gate.object->SetActive(true);
    Step();
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(PhysicsTest, ContactMessagesMayHideOrDestroyWhatTheyMet) {
    Made booth = Booth();
    Made car = Box("Car", {1, 0, 0}, false, true);
    // The booth is the first to hear, so its entry is written before the car's probe switches it
    // off.
    car.object->GetComponent<ContactProbe>()->reaction = ContactProbe::Reaction::DeactivateOther;
    Step();
    EXPECT_EQ(Take(), (Journal{"Booth enter Car(Untagged)", "Car enter Booth(ToolTax)"}));
    EXPECT_FALSE(booth.object->activeSelf());
    // The booth left by being switched off, so the car hears no exit.
    Step();
    EXPECT_EQ(Take(), Journal{});

    // Placed right where the car stands; as the volume it hears first.
    Made end = Box("End", {1, 0, 0}, true, false);
    end.object->GetComponent<ContactProbe>()->reaction = ContactProbe::Reaction::DestroyOther;
    Step();
    // The car is gone before it hears of the end point.
    EXPECT_EQ(Take(), Journal{"End enter Car(Untagged)"});
    // The destroyed car leaves no exit behind for the end point.
    Step();
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(PhysicsTest, BodysObjectHearsOfItsCollidersContactsAndDisabledScriptsHearToo) {
    Booth();
    GameObject* car = engine.CreateObject("Car");
    car->AddComponent<Rigidbody>();
    // The car has no collider of its own and its probe is disabled, yet it must hear, because the
    // bumper's collider belongs to its body.
    car->AddComponent<ContactProbe>()->SetEnabled(false);
    Box("Bumper", {5, 0, 0}, false, false, car);
    // The bumper stands at -4 + 5 = 1, inside the booth. The volume hears first, then the
    // collider's object, then the body's.
    car->localPosition.x = -4;
    Step();
    EXPECT_EQ(Take(), (Journal{"Booth enter Bumper(Untagged)", "Bumper enter Booth(ToolTax)",
                               "Car enter Booth(ToolTax)"}));
}

TEST_F(PhysicsTest, BodyMovesAtThePhysicsStepBeforeContactsAreFound) {
    Booth();
    GameObject* parent = engine.CreateObject("Road");
    parent->localPosition = {10, 0, 0};
    // Parent moved and turned, so a target wrongly taken as local would put the car near x = 10
    // instead of inside the booth.
    parent->localEulerAngles = {0, 90, 0};
    Made car = Box("Car", {0, 0, 20}, false, true, parent);
    auto* body = car.object->GetComponent<Rigidbody>();
    const Vec3 before = car.object->position();
    const Quat turn = Quat::FromEuler({0, 30, 0});
    body->MovePosition({0.5f, 0, 0});
    body->MoveRotation(turn);
    // Exactly equal: both requests are held until the step.
    EXPECT_EQ(car.object->position(), before);
    Step();
    EXPECT_NEAR(car.object->position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(car.object->position().y, 0, 1e-4f);
    EXPECT_NEAR(car.object->position().z, 0, 1e-4f);
    // A world rotation too: under a parent turned by 90 degrees, the local angle has to become -60
    // to give 30.
    EXPECT_TRUE(SameRotation(car.object->rotation(), turn, 1e-4f));
    EXPECT_EQ(Take(), (Journal{"Booth enter Car(Untagged)", "Car enter Booth(ToolTax)"}));

    // A body that is inactive when the step comes stays where it was.
    car.object->SetActive(false);
    // Asked for while inactive and passed over by the next step. The request is dropped, not saved
    // up, so the step after waking does not carry it out either.
    body->MovePosition({30, 0, 0});
    Step();
    car.object->SetActive(true);
    Step();
    EXPECT_NEAR(car.object->position().x, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, ASolidBodyIsStoppedByAWallAndPushesNothingKinematic) {
    Box("Wall", {10, 0, 0}, false, false, nullptr, {2, 3, 20});
    Made crate = Box("Crate", {0, 0, 0}, false, true);
    auto* body = crate.object->GetComponent<Rigidbody>();
    // Set again before each step because the wall takes the speed away. Unhindered, 180 steps at 8
    // m/s would cover 24 m, far past the wall.
    for (int i = 0; i < 180; ++i) {
        body->SetVelocity({8, 0, 0});
        Step();
    }
    // The wall's face is at x = 9; the crate is half a metre deep.
    EXPECT_NEAR(crate.object->position().x, 8.5f, 0.05f);

    Made post = Box("Post", {0, 0, 5}, false, true);
    post.object->GetComponent<Rigidbody>()->isKinematic = true;
    // Placed 3 m before the post on the same line. Two half depths of 0.5 m make it stop at x =
    // -1, though its speed would carry it 12 m.
    crate.object->localPosition = {-3, 0, 5};
    for (int i = 0; i < 120; ++i) {
        body->SetVelocity({6, 0, 0});
        Step();
    }
    EXPECT_EQ(post.object->position(), (Vec3{0, 0, 5}));
    EXPECT_NEAR(crate.object->position().x, -1, 0.05f);
    EXPECT_EQ(Take(), Journal{});  // solid against solid is no trigger contact
}

TEST_F(PhysicsTest, AWallMovedByHandStopsBodiesWhereItNowStands) {
    Made wall = Box("Wall", {10, 0, 0}, false, false, nullptr, {2, 3, 20});
    Made crate = Box("Crate", {0, 0, 0}, false, true);
    auto* body = crate.object->GetComponent<Rigidbody>();
    Step();
    wall.object->localPosition.x = 20;     // its old place is open ground now
    wall.object->localEulerAngles.y = 90;  // and it stands across the crate's way
    for (int i = 0; i < 240; ++i) {
        body->SetVelocity({8, 0, 0});
        Step();
    }
    // Turned, the wall is 20 m thick along x: its face is at x = 10.
    EXPECT_NEAR(crate.object->position().x, 9.5f, 0.05f);
    wall.object->localEulerAngles.y = 0;  // back to 2 m thick, its face at x = 19
    for (int i = 0; i < 180; ++i) {
        body->SetVelocity({8, 0, 0});
        Step();
    }
    EXPECT_NEAR(crate.object->position().x, 18.5f, 0.05f);
}

TEST_F(PhysicsTest, AVolumeMovedThroughItsParentMovesInTheWorld) {
    // A booth two levels down, as the city's pieces are; only the top object is moved.
    GameObject* city = engine.CreateObject("City");
    GameObject* block = engine.CreateObject("Block", city);
    Box("Booth", {}, true, false, block, {2, 2, 2}).object->SetTag("ToolTax");
    Made car = Box("Car", {20, 0, 0}, false, true);
    car.object->GetComponent<Rigidbody>()->isKinematic = true;
    Step();
    // A second step lets the world settle on the booth as unmoving before an object two levels up
    // moves it.
    Step();
    EXPECT_EQ(Take(), Journal{});
    // The booth now spans 18 to 20 and the car's near face is at 19.5. The booth's own local
    // position has not changed, so the world must follow its parents.
    city->localPosition.x = 19;
    Step();
    EXPECT_EQ(Take(), (Journal{"Booth enter Car(Untagged)", "Car enter Booth(ToolTax)"}));
    // A cube turned by 90 degrees fills the same space, so the contact must last through the turn.
    block->localEulerAngles.y = 90;  // it turns about the block, which stands at the booth
    Step();
    EXPECT_EQ(Take(), Journal{});
    city->localPosition.x = 0;
    Step();
    EXPECT_EQ(Take(), (Journal{"Booth exit Car(Untagged)", "Car exit Booth(ToolTax)"}));
}

TEST_F(PhysicsTest, AShapeMovedOnItsBodyMeetsWhatIsWhereItNowStands) {
    Booth();
    // A kinematic car whose bumper is a child object, 4 m behind it to begin with.
    Made car = Box("Car", {6, 0, 0}, false, true, nullptr, {0.5f, 0.5f, 0.5f});
    car.object->GetComponent<Rigidbody>()->isKinematic = true;
    // It has no body of its own, so the car's body carries it and the car hears of its contacts.
    Made bumper = Box("Bumper", {4, 0, 0}, false, false, car.object);
    Step();
    EXPECT_EQ(Take(), Journal{});
    // It stands at 6 - 4.5 = 1.5, its near face on the booth's at x = 1. The car itself has not
    // moved, so the shape's new place on the body must be noticed.
    bumper.object->localPosition.x = -4.5f;  // now it reaches into the booth
    Step();
    EXPECT_EQ(Take(), (Journal{"Booth enter Bumper(Untagged)", "Bumper enter Booth(ToolTax)",
                               "Car enter Booth(ToolTax)"}));
}

TEST_F(PhysicsTest, AKinematicBodyMeetsAVolumeWithoutABody) {
    Booth();
    Made car = Box("Car", {5, 0, 0}, false, true);
    car.object->GetComponent<Rigidbody>()->isKinematic = true;
    Step();
    EXPECT_EQ(Take(), Journal{});
    car.object->localPosition.x = 1;
    Step();
    EXPECT_EQ(Take(), (Journal{"Booth enter Car(Untagged)", "Car enter Booth(ToolTax)"}));
    // Turning dynamic inside the volume is no new contact.
    car.object->GetComponent<Rigidbody>()->isKinematic = false;
    Step();
    // The second step would show an exit or enter that came late.
    Step();
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(PhysicsTest, DragSlowsABodyToRestAndSpeedReadsItsMotion) {
    Made car = Box("Car", {}, false, true);
    auto* body = car.object->GetComponent<Rigidbody>();
    // Sides of 3 and 4 give a speed of 5, and both readings hold at once, before a step has run.
    body->SetVelocity({3, 0, 4});
    EXPECT_FLOAT_EQ(body->speed(), 5);
    EXPECT_EQ(body->velocity(), (Vec3{3, 0, 4}));
    Step();
    EXPECT_NEAR(car.object->position().z, 4.0f / 60, 1e-4f);
    body->drag = 10;
    // One second. At drag 10 the speed falls to a small fraction of a millimetre per second, and
    // the way left is about 4 / 10 = 0.4 m along z, where without drag it would be 4 m.
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_LT(body->speed(), 0.01f);
    const Vec3 rest = car.object->position();
    EXPECT_LT(rest.z, 1.0f);
    body->isKinematic = true;
    EXPECT_EQ(body->speed(), 0);
}

TEST_F(PhysicsTest, AKinematicBodyCarriedByHandReadsThePaceItIsCarriedAt) {
    struct Case {
        float pace;   // m/s
        float frame;  // seconds, or 0 for frames of changing lengths
    };
    // Frames of 1/60 s owe one fixed step each, those of 1/45 s one or two, those of
    // 1/144 s mostly none: the pace must not follow the steps.
    const Case cases[] = {{0.5f, 1.0f / 60}, {3, 1.0f / 60}, {13.9f, 1.0f / 60},
                          {13.9f, 1.0f / 45}, {13.9f, 1.0f / 144}, {25, 0},
                          {-8, 1.0f / 30},    {40, 0}};
    const float changing[] = {1.0f / 60, 1.0f / 144, 1.0f / 30, 0.0123f, 1.0f / 90};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pace << " m/s, frames of " << c.frame << " s");
        Engine run{EngineSettings{"/nonexistent"}};
        GameObject* car = run.CreateObject("Car");
        car->AddComponent<Collider>();
        auto* body = car->AddComponent<Rigidbody>();
        body->isKinematic = true;
        auto* mover = car->AddComponent<HandMover>();
        mover->pace = c.pace;
        for (int i = 0; i < 200; ++i) {
            run.Step(c.frame > 0 ? c.frame : changing[i % 5]);
            if (i < 2) continue;  // the first frames carry it before the world knows it
            ASSERT_NEAR(body->speed(), std::fabs(c.pace), 1e-3f) << "frame " << i;
            ASSERT_NEAR(body->velocity().x, c.pace, 1e-3f) << "frame " << i;
        }
        // Held where it is, it stands still; set down far away, it has not driven there.
        mover->pace = 0;
        run.Step(1.0f / 60);
        run.Step(1.0f / 60);
        EXPECT_EQ(body->speed(), 0);
        car->localPosition.x += 500;
        run.Step(1.0f / 60);
        EXPECT_EQ(body->speed(), 0);
        // Paused, nothing moves and nothing reads a pace.
        mover->pace = c.pace;
        run.timeScale = 0;
        run.Step(1.0f / 60);
        run.Step(1.0f / 60);
        EXPECT_EQ(body->speed(), 0);
    }
}

TEST_F(PhysicsTest, AHandleKeptPastItsBodyMovesNothingWhenAnotherTakesItsSlot) {
    Made first = Box("First", {10, 0, 0}, false, true);
    auto* gone = first.object->GetComponent<Rigidbody>();
    const BodyId kept = gone->handle();
    ASSERT_TRUE(kept);
    first.object->SetActive(false);
    EXPECT_FALSE(gone->handle());
    World().Remove(kept);  // a second time: nothing is left to remove

    Made second = Box("Second", {}, false, true);
    auto* body = second.object->GetComponent<Rigidbody>();
    ASSERT_EQ(body->handle().slot, kept.slot);  // the freed row's place, the case that matters
    World().SetVelocity(kept, {5, 0, 0});
    World().AddImpulse(kept, {5, 0, 0});
    World().AddForce(kept, {500, 0, 0});
    World().SetYawRate(kept, 90);
    gone->SetVelocity({0, 0, 5});
    gone->AddImpulse({0, 0, 5});
    EXPECT_EQ(World().Velocity(kept), Vec3{});
    EXPECT_EQ(World().YawRate(kept), 0);
    EXPECT_EQ(gone->velocity(), Vec3{});
    Step();
    EXPECT_EQ(second.object->position(), Vec3{});
    EXPECT_EQ(body->speed(), 0);
    EXPECT_EQ(first.object->position(), (Vec3{10, 0, 0}));

    // Back in the world the first body has a row of its own and only its own motion.
    first.object->SetActive(true);
    EXPECT_TRUE(gone->handle());
    EXPECT_NE(gone->handle(), body->handle());
    gone->SetVelocity({0, 0, 6});
    Step();
    EXPECT_NEAR(first.object->position().z, 0.1f, 1e-4f);
    EXPECT_EQ(second.object->position(), Vec3{});
}

TEST_F(PhysicsTest, TheWorldStepsAtAFixedRateWhateverTheFrames) {
    // Runs in an engine of its own, so the runs share no state. Frame length times count is 2 s in
    // the three calls below.
    const auto travel = [](float frame, int frames) {
        Engine run{EngineSettings{"/nonexistent"}};
        GameObject* puck = run.CreateObject("Puck");
        puck->AddComponent<Collider>();
        auto* body = puck->AddComponent<Rigidbody>();
        // With drag, the distance depends on the step length, so stepping the world once per frame
        // would make the three runs disagree.
        body->drag = 1;
        run.Step(frame);  // into the world
        body->SetVelocity({10, 0, 0});
        for (int i = 0; i < frames; ++i) run.Step(frame);
        return puck->position().x;
    };
    const float sixtieths = travel(1.0f / 60, 120);
    // About 8.6 m is expected. Without this check, a puck that never moved would pass the two
    // comparisons.
    EXPECT_GT(sixtieths, 5);
    EXPECT_NEAR(travel(1.0f / 30, 60), sixtieths, 1e-3f);
    EXPECT_NEAR(travel(1.0f / 240, 480), sixtieths, 1e-3f);
}

TEST_F(PhysicsTest, SceneFieldsLoad) {
    ParseResult parsed = ParseText(R"({"scene": "P", "objects": [{"name": "Car", "components": [
        {"type": "Rigidbody", "drag": 10, "isKinematic": true, "freezeRotation": true},
        {"type": "Collider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 3, 4]}]}]})",
                                   "p.json", FileKind::Scene);
    ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
    // Build returns its error messages; Journal is just a list of strings here, and an empty one
    // means success.
    ASSERT_EQ(engine.Build(*parsed.blueprint, nullptr, true), Journal{});
    GameObject* car = engine.FindPath("/Car");
    auto* body = car->GetComponent<Rigidbody>();
    EXPECT_EQ(body->drag, 10.0f);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(body->freezeRotation);
    auto* collider = car->GetComponent<Collider>();
    EXPECT_TRUE(collider->isTrigger);
    EXPECT_EQ(collider->center, (Vec3{0, 1, 0}));
    EXPECT_EQ(collider->size, (Vec3{2, 3, 4}));
    // The collider finds the body on its own object, though the scene lists them as separate
    // components.
    EXPECT_EQ(collider->attachedRigidbody(), body);
}

}  // namespace
}  // namespace mobtown
