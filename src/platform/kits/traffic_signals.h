#pragma once
// The traffic lights of the city: every junction where an avenue (a road of four lanes or
// more) meets at least two other ways has a light on each road into it. The roads of a
// junction fall into two groups by the way they run (along x or along z); the groups take
// turns: green, amber, then red all round for a moment before the other group's green.
// The cycle is read from the run's clock, so every reader (the traffic, the autopilot,
// the picture) sees the same lamp at the same moment. Junctions along an avenue are set a
// little apart in the cycle, so a car that leaves on green meets the next light green.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace mobtown {

class RoadNetwork;

enum class Lamp { None, Green, Amber, Red };

class TrafficSignals : public System {
  public:
    static constexpr float kGreen = 14;   // seconds
    static constexpr float kAmber = 3;    // seconds
    static constexpr float kAllRed = 2;   // seconds, red all round between the groups
    static constexpr float kCycle = 2 * (kGreen + kAmber + kAllRed);

    // The run's own plan (engine.GetSystem), or one of a reader's own: the lamps are the
    // same either way, read from the network and the clock.
    explicit TrafficSignals(Engine&) {}
    TrafficSignals() = default;

    // The lamp facing a car on `road` coming into `junction` at `time` seconds of the run:
    // None where that junction has no lights.
    Lamp LampFor(const RoadNetwork& network, int junction, int road, double time);
    bool Signalled(const RoadNetwork& network, int junction);

    // Where a car at `here` heading `heading` meets a stop line within `within` metres on
    // the road it drives: the metres to that line and the lamp there. The line lies where
    // the junction's widest road ends (the car's front stops on it).
    struct Ahead {
        float metres = -1;  // none ahead
        Lamp lamp = Lamp::None;
        int junction = -1;
    };
    Ahead StopLineAhead(const RoadNetwork& network, Vec3 here, Vec3 heading, float within,
                        double time);
    // Metres from a junction's middle to its stop lines.
    float StopLineReach(const RoadNetwork& network, int junction);

  private:
    void Read(const RoadNetwork& network);

    const RoadNetwork* network_ = nullptr;
    int roads_ = -1;
    std::vector<float> offset_;    // per junction: seconds into the cycle; <0 with no lights
    std::vector<float> reach_;     // per junction: half its widest road
    std::vector<signed char> group_;  // per road: 0 along x, 1 along z
};

}  // namespace mobtown
