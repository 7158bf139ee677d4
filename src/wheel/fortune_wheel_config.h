#pragma once
// The fortune wheel's prizes and spin settings, one per scene.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/ui/curve.h"

namespace mobtown {

class FortuneWheelConfig : public Script {
    MOBTOWN_COMPONENT(FortuneWheelConfig, Script)
  public:
    FortuneWheelConfig();

    List<int> prizes;  // the coins of each segment, indexed like the segments
    AudioClip tingSound;
    AudioClip coinSound;  // a blip of the prize's coins counting up
    int speedMultiplier = 1;           // whole turns added to every spin, 1 to 5
    int duration = 2;                  // seconds a spin lasts, 2 to 10
    List<std::string> illuminatiDots;  // the unlit and the lit rim-light image
    AnimationCurve animationCurve;     // spin progress 0..1 to the share of the turn done

    // The configuration found last in `engine`'s run (described as `_instance`), else
    // the one in its loaded scene (then kept).
    static FortuneWheelConfig* Instance(Engine& engine);

    // The whole number with thousands separators: 1000 reads "1,000".
    static std::string GetValueFormated(int val);
};

}  // namespace mobtown
