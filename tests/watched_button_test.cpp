// How the player bot and the window's demo recognise a button: by the member function its
// click runs, never by the operation's name alone.
#include "app/bot/watched_button.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "probe_type.h"

namespace mobtown {
namespace {

// Open and Close share a class and a signature, so only the member itself tells them apart; Knock
// takes an int and so has another pointer type.
class DoorProbe : public Script {
    MOBTOWN_COMPONENT(DoorProbe, Script)
  public:
    void Open() {}
    void Close() {}
    void Knock(int) {}
};
MOBTOWN_PROBE_TYPE(DoorProbe)
void DoorProbe::Describe(Describer<DoorProbe>& d) {
    MOBTOWN_OP(d, Open);
    MOBTOWN_OP(d, Close);
    MOBTOWN_OP(d, Knock);
}

// Another class with an operation of the same name and kind.
class GateProbe : public Script {
    MOBTOWN_COMPONENT(GateProbe, Script)
  public:
    void Open() {}
};
MOBTOWN_PROBE_TYPE(GateProbe)
void GateProbe::Describe(Describer<GateProbe>& d) {
    MOBTOWN_OP(d, Open);
}

TEST(OperationRuns, AnOperationRunsOnlyTheMemberItWasDescribedWith) {
    const OpInfo* open = DoorProbe::StaticType().FindOp("Open");
    const OpInfo* knock = DoorProbe::StaticType().FindOp("Knock");
    ASSERT_TRUE(open && knock);
    EXPECT_TRUE(open->Runs(&DoorProbe::Open));
    // Same class and signature as Open, so comparing the pointers' types alone would wrongly pass.
    EXPECT_FALSE(open->Runs(&DoorProbe::Close));
    EXPECT_FALSE(open->Runs(&GateProbe::Open)) << "same name and kind, another class";
    EXPECT_FALSE(open->Runs(&DoorProbe::Knock));
    EXPECT_TRUE(knock->Runs(&DoorProbe::Knock)) << "an operation that takes a value";
    EXPECT_FALSE(knock->Runs(&DoorProbe::Open));
}

TEST(ClickCalls, FindsTheOperationAButtonsClickRuns) {
    Engine engine{EngineSettings{"/nonexistent"}};
    GameObject* object = engine.CreateObject("Door");
    auto* door = object->AddComponent<DoorProbe>();
    auto* gate = object->AddComponent<GateProbe>();
    auto* button = object->AddComponent<Button>();
    // Two listeners on one button, so the wanted operation may sit behind another; the gate's Open
    // also shares its name with the door's.
    button->onClick.AddListener(*gate, "Open");
    button->onClick.AddListener(*door, "Close");

    // Close was added second, so a search that gave up after the first listener would return null
    // here.
    const OpInfo* close = ClickCalls(*button, ClickOf<&DoorProbe::Close>);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->name, "Close");
    const OpInfo* open = ClickCalls(*button, ClickOf<&GateProbe::Open>);
    ASSERT_NE(open, nullptr);
    // Compares addresses: the result must be GateProbe's own entry, which DoorProbe's Open, equal
    // in name, is not.
    EXPECT_EQ(open, GateProbe::StaticType().FindOp("Open"));
    EXPECT_EQ(ClickCalls(*button, ClickOf<&DoorProbe::Open>), nullptr)
        << "the gate's Open is bound, not the door's";
    // Knock is described but was not added to onClick, so belonging to a bound object is not
    // enough.
    EXPECT_EQ(ClickCalls(*button, ClickOf<&DoorProbe::Knock>), nullptr);
}

}  // namespace
}  // namespace mobtown
