#pragma once
// A typing hint: each time it is switched on it takes the text of the label on its own
// object and writes it out again character by character, with a typing sound shown
// while it writes. Switching it off keeps it from starting again; a run already under
// way finishes. Hiding the hint's object ends a run at once, switched off or not, and the
// label gets its whole text back, so the next time it is shown it reads whole.
#include <string>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace mobtown {

class AutoTypeText : public Script {
    MOBTOWN_COMPONENT(AutoTypeText, Script)
  public:
    bool UseStartDely = false;  // wait DelayTime before typing starts
    float DelayTime = 0;
    float letterPause = 0;  // seconds after each character
    std::string word;       // the text being typed, taken from the label when switched on
    ObjRef sound;

    void OnEnable() override;
    Routine TypeText();

  protected:
    void OnDeactivated() override;

  private:
    bool typing_ = false;  // a run has cleared the label and not yet written all of word
};

}  // namespace mobtown
