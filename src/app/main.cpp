/*
 * Registers the game's types before RunCommandLine gets the arguments.
 */
#include "app/command_line.h"
#include "game/game_types.h"

int main(int argc, char** argv) {
    mobtown::RegisterGameTypes();
    return mobtown::RunCommandLine(argc, argv);
}
