#include "menu/auto_type_text.h"

#include "platform/core/describe.h"
#include "platform/core/switches.h"
#include "platform/core/utf8.h"
#include "platform/ui/ui.h"

namespace mobtown {

MOBTOWN_TYPE(AutoTypeText)

void AutoTypeText::Describe(Describer<AutoTypeText>& d) {
    MOBTOWN_FIELD(d, UseStartDely);
    MOBTOWN_FIELD(d, DelayTime);
    MOBTOWN_FIELD(d, letterPause);
    MOBTOWN_FIELD(d, word);
    MOBTOWN_FIELD(d, sound);
}

void AutoTypeText::OnEnable() {
    Text* label = GetComponent<Text>();
    word = label ? label->text : std::string();
    StartRoutine("TypeText", TypeText());
}

// The object going inactive ends the run, also when the hint was switched off while it
// typed; switching it off alone does not.
void AutoTypeText::OnDeactivated() {
    Script::OnDeactivated();
    if (!typing_) return;
    typing_ = false;
    if (Text* label = GetComponent<Text>()) label->text = word;
    SetShown(sound, false);
}

Routine AutoTypeText::TypeText() {
    if (UseStartDely) co_await Wait(DelayTime);
    // The run types from its own copy, so a later write to word cannot shift the positions it is
    // stepping through.
    const std::string typed = word;
    if (Text* label = GetComponent<Text>()) label->text.clear();
    // Set only after the start delay; hiding the object during the delay leaves the still complete
    // label alone.
    typing_ = true;
    SetShown(sound, true);
    // Whole characters, so the label never holds half of one.
    for (size_t at = 0; at < typed.size();) {
        const size_t length = NextCodePoint(typed, at).length;
        if (Text* label = GetComponent<Text>()) label->text.append(typed, at, length);
        at += length;
        co_await Wait(letterPause);
    }
    typing_ = false;
    SetShown(sound, false);
}

}  // namespace mobtown
