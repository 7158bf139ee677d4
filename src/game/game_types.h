#pragma once
// What the game registers before anything runs: every component and record type, the
// engine's and its own, and the grants of watched rewarded ads. The command line calls it
// first; the tests and benchmarks call it from their main.

namespace mobtown {

// Calling it again adds no type twice and sets the table's grants again.
void RegisterGameTypes();

}  // namespace mobtown
