#pragma once
// The city checks of `mobtown validate`: the environment's roads make one network and
// run clear of its buildings, nothing of a level stands inside a building, and every
// level's drive has a way along the roads from the car's start pose to its destination,
// through its toll booth where it has one and a junction with traffic lights, ending
// inside its end trigger. On foot, the level's car can be reached from where the level
// starts, and each enemy and gun of its fight from where the player gets out, with a gun a
// few steps from there.
#include <string>
#include <vector>

namespace mobtown {

struct CityReport {
    std::vector<std::string> faults;  // "FILE: LOCATION: MESSAGE"
    std::vector<float> routeLengths;  // metres of each level's drive, by level index
};

// The city of the game root `root`: its environment template and its gameplay scene
// ("Gangster Mode"). Nothing is checked when either is missing or does not load (the
// file checks report that) or the environment has no roads.
CityReport CheckCity(const std::string& root);

}  // namespace mobtown
