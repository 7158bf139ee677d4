#include "platform/kits/character.h"

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace mobtown {

MOBTOWN_TYPE(CameraController)

void CameraController::Describe(Describer<CameraController>& d) {
    MOBTOWN_FIELD(d, autoRecenterDelay);
}

MOBTOWN_TYPE(HitMarker)

void HitMarker::Describe(Describer<HitMarker>& d) {
    MOBTOWN_FIELD(d, flashTime);
    d.ReadOnly("showing", [](const HitMarker& h) { return h.showing(); });
    MOBTOWN_OP(d, Flash);
}

void HitMarker::Awake() {
    Show(false);
}

void HitMarker::Flash() {
    if (!isActiveAndEnabled()) return;
    left_ = flashTime;
    Show(showing());
}

void HitMarker::Update() {
    if (!showing()) return;
    left_ -= Time::deltaTime();
    if (!showing()) Show(false);
}

void HitMarker::OnDisable() {
    left_ = 0;
    Show(false);
}

void HitMarker::Show(bool on) {
    if (auto* image = GetComponent<Image>()) image->SetEnabled(on);
}

}  // namespace mobtown
