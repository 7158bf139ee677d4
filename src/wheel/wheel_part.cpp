/*
 * Start finds the segment's index from its object's place among the parent's children. That one
 * number then picks both the prize text from the configuration and the reward handed to the wheel
 * on contact.
 */
#include "wheel/wheel_part.h"

#include <string>

#include "platform/core/describe.h"
#include "platform/core/live.h"
#include "wheel/fortune_wheel.h"
#include "wheel/fortune_wheel_config.h"

namespace mobtown {

MOBTOWN_TYPE(WheelPart)

void WheelPart::Describe(Describer<WheelPart>& d) {
    MOBTOWN_FIELD(d, valueText);
    d.ReadOnly("myIndex", [](const WheelPart& p) { return p.myIndex; });
}

void WheelPart::Start() {
    // Stays 0 when the object has no parent to search.
    myIndex = 0;
    if (const GameObject* parent = gameObject()->parent())
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i) == gameObject()) myIndex = i;
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    if (Text* label = valueText.get(); label && config)
        label->text = std::to_string(config->prizes[myIndex]);
}

void WheelPart::OnTriggerEnter2D(Collider2D&) {
    if (FortuneWheel* wheel = FortuneWheel::Instance(engine())) wheel->SetSelectedReward(myIndex);
}

}  // namespace mobtown
