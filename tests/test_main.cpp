// The tests start as the game does: every type and grant registered once, then the tests.
#include <gtest/gtest.h>

#include "game/game_types.h"

int main(int argc, char** argv) {
    mobtown::RegisterGameTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
