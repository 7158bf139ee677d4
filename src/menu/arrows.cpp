#include "menu/arrows.h"

#include "platform/core/describe.h"

namespace mobtown {

namespace {
constexpr float kBlinkSeconds = 0.6f;
}

MOBTOWN_TYPE(Arrows)

void Arrows::Describe(Describer<Arrows>& d) {
    MOBTOWN_FIELD(d, ArrowsImage);
}

// Hiding the garage ends the blinking with its routines; showing it again starts it anew.
void Arrows::OnEnable() {
    StartRoutine("startAni", startAni());
}

Routine Arrows::startAni() {
    for (;;) {
        ArrowsImage[0].Call(&GameObject::SetActive, true);
        ArrowsImage[1].Call(&GameObject::SetActive, false);
        co_await Wait(kBlinkSeconds);
        ArrowsImage[0].Call(&GameObject::SetActive, false);
        ArrowsImage[1].Call(&GameObject::SetActive, true);
        co_await Wait(kBlinkSeconds);
    }
}

}  // namespace mobtown
