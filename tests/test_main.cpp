// The tests start as the game does: every type and grant registered once, then the tests.
#include <gtest/gtest.h>

#include "core/game_types.h"

int main(int argc, char** argv) {
    mobtown::RegisterGameTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
