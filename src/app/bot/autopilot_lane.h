#pragma once
// Which lane the autopilot's car drives in, and how fast the traffic round it lets it go.
// It keeps to the right-hand lane of its way. Behind a traffic car that has stopped or
// crawls, it goes round it by the lane to its left — the other lane of its way on a wide
// road, else the oncoming lane — when that lane is free far enough ahead for the whole
// pass and no junction or the route's end comes first, and pulls back in once past. It
// waits behind where passing is not safe. Whatever the lane, it never drives into a car:
// it slows for what stands on the way it steers along and brakes for a car its box would
// reach within a moment.
#include <array>
#include <vector>

#include "platform/core/list.h"
#include "platform/core/object.h"

namespace mobtown {

class RoadNetwork;

class DrivingLane {
  public:
    // Where the traffic cars under `cars` stand this frame (none when it is null or off).
    void Look(const GameObject* cars);
    // Metres right of the route's middle line to drive at. `here` is the car's place,
    // `aimAt` the point of the route's middle line it steers for, `free` the pace it would
    // drive at on an empty road and `toGo` the metres to the route's end.
    float Choose(const RoadNetwork* network, const List<Vec3>& path, Vec3 here, Vec3 aimAt,
                 float speed, float free, float toGo, float dt);
    struct Held {
        float pace = 1e9f;    // the most the car may drive at (m/s)
        bool blocked = false; // a car stands within the moment's reach of its box
        // The car that holds it stands across or against its way: one that may be
        // waiting for it in turn.
        bool across = false;
        float ahead = 1e9f;   // metres to it, centre to centre
    };
    // How the traffic on its way to `aim` holds the car.
    Held Pace(Vec3 here, Vec3 heading, Vec3 aim, float speed) const;
    // Whether a car stands within `metres` behind the car's box.
    bool Behind(Vec3 here, Vec3 heading, float metres) const;

    bool passing() const { return passing_; }
    void Reset();

  private:
    // The lanes of a road, as metres right of its middle line: the kerb lane of the car's
    // way, and the lane to its left, which runs the other way on a road of one lane each
    // way.
    struct Layout {
        float own = 2.2f, left = -2.2f;  // where no road is known
        bool leftOncoming = true;
    };
    struct Known {
        const RoadNetwork* network = nullptr;
        Vec3 from, to;
        Layout layout;
    };
    struct Other {
        Vec3 at, heading;
        float speed;
    };
    // A car seen from the route's straight stretch the car is on.
    struct OnStretch {
        float ahead;  // metres along the stretch from the car, centre to centre
        float right;  // metres right of the route's middle line
        float along;  // its heading along the stretch: 1 the car's way, -1 oncoming
        float speed;
    };
    struct Room;
    bool RoomToPass(const Room& room, float speed, float free, bool starting) const;
    Layout LayoutOf(const RoadNetwork* network, Vec3 from, Vec3 to);

    std::array<Known, 4> known_{};  // the last stretches' lanes, read once each
    size_t next_ = 0;
    std::vector<Other> others_;
    std::vector<OnStretch> seen_;
    bool passing_ = false;
    bool passingOncoming_ = false;
    float passingFor_ = 0;  // seconds since it pulled out
};

}  // namespace mobtown
