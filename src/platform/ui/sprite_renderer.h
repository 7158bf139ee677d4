#pragma once
// A flat picture on an object (the fortune wheel's face, rim lights and pins): which image
// it shows, by name, and its drawing order among the other pictures and texts.
#include <string>

#include "platform/core/object.h"

namespace mobtown {

class SpriteRenderer : public Behaviour {
    MOBTOWN_COMPONENT(SpriteRenderer, Behaviour)
  public:
    std::string sprite;    // the image's name; empty draws nothing
    int sortingOrder = 0;  // higher draws over lower
    // The picture's size in world units, centred on its object and turned with it.
    float width = 0;
    float height = 0;
};

}  // namespace mobtown
