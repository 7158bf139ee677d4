// The physics worlds' tables: a handle finds its own row and no other, whatever came and
// went since, and rows keep the order they were added in.
#include "platform/physics/physics_table.h"

#include <gtest/gtest.h>

#include <string>

namespace mobtown {
namespace {

struct Row {
    std::string name;
};

std::vector<std::string> Names(const PhysicsTable<Row>& table) {
    std::vector<std::string> names;
    for (const Row& row : table.rows()) names.push_back(row.name);
    return names;
}

TEST(PhysicsTable, AHandleFindsNothingOnceItsRowIsDroppedEvenWhenTheSlotIsTakenAgain) {
    PhysicsTable<Row> table;
    EXPECT_EQ(table.Find({}), nullptr);
    const Handle<Row> car = table.Add({"car"});
    ASSERT_TRUE(car);
    EXPECT_EQ(table.Find(car)->name, "car");

    EXPECT_TRUE(table.Drop(car));
    EXPECT_FALSE(table.Drop(car));
    const Handle<Row> van = table.Add({"van"});
    ASSERT_EQ(van.slot, car.slot);
    EXPECT_EQ(table.Find(car), nullptr);
    EXPECT_FALSE(table.Drop(car));
    EXPECT_EQ(table.Find(van)->name, "van");
    EXPECT_EQ(table.Find(Handle<Row>{van.slot + 7, van.generation}), nullptr);
}

TEST(PhysicsTable, RowsKeepTheirOrderAndHandlesWhenOneBeforeThemGoes) {
    PhysicsTable<Row> table;
    const Handle<Row> a = table.Add({"a"});
    const Handle<Row> b = table.Add({"b"});
    const Handle<Row> c = table.Add({"c"});
    const Handle<Row> d = table.Add({"d"});
    table.Drop(b);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(table.Find(c)->name, "c");
    EXPECT_EQ(table.Find(d)->name, "d");
    EXPECT_EQ(table.HandleOf(*table.Find(d)), d);
    // A new row comes last, though it fills the slot of the one dropped.
    const Handle<Row> e = table.Add({"e"});
    EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "c", "d", "e"}));
    table.Drop(a);
    EXPECT_EQ(table.Find(e)->name, "e");
    EXPECT_EQ(table.HandleOf(table.rows().front()), c);
}

}  // namespace
}  // namespace mobtown
