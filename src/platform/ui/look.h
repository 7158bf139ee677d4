#pragma once
// How a widget, a flat picture or a thing in the city is drawn: the art it shows, by name
// (resources/art/NAME.svg), what a button shows on its face, a tint and, for a panel that
// stretches, the border of its nine slices. The renderer reads it; nothing in the game
// does, so a look changes how a screen reads and never what it does.
#include <string>

#include "platform/core/object.h"

namespace mobtown {

class Look : public Component {
    MOBTOWN_COMPONENT(Look, Component)
  public:
    // The art filling the object's box; several names apart by spaces are models to pick
    // from, one per object, as the cars of the traffic.
    std::string art;
    std::string icon;   // art drawn in the middle of the face, over `art`
    std::string label;  // the words on the face when the object has no label of its own
    std::string tint;   // "#RRGGBB" or "#RRGGBBAA" multiplying the art; empty keeps it
    float border = 0;   // canvas units of the art's corners that keep their size
    // "stick" or "steering": the icon follows the player's move stick or turns with the
    // steering, as a thumb control's knob does.
    std::string follows;
    // In the city: `art` names a figure's set of parts (NAME_head, NAME_torso, NAME_arm,
    // NAME_leg); ground art under everything (the sea); a size in metres for a thing
    // without a collider; a gentle pulse that draws the eye.
    bool figure = false;
    bool flat = false;
    float size = 0;
    bool pulse = false;
    // On a screen: light rays that turn slowly over the picture, under what stands on it
    // (a result screen's glory).
    bool rays = false;
};

}  // namespace mobtown
