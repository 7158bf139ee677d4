#pragma once
// The garage's browse arrows: two images shown in turn, each for 0.6 seconds.
#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace mobtown {

class Arrows : public Script {
    MOBTOWN_COMPONENT(Arrows, Script)
  public:
    List<ObjRef> ArrowsImage;  // the two images

    void OnEnable() override;
    Routine startAni();
};

}  // namespace mobtown
