/*
 * Tracks since when a button could be clicked and holds back a second tap until it has gone. Due
 * reads only what Watch last noted, so Watch has to run first.
 */
#include "app/bot/watched_button.h"

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace mobtown {

bool CallsOperation(const Button& button, std::string_view operation) {
    for (const Binding& b : button.onClick.Bindings())
        if (b.op && b.op->name == operation) return true;
    return false;
}

void WatchedButton::Watch(double now) {
    const Button* shown = button.get();
    if (!shown || !shown->CanClick()) {
        since = -1;
        tapped = false;
    } else if (since < 0) {
        since = now;
    }
}

bool WatchedButton::Due(double now, double after) const {
    const Button* shown = button.get();
    return shown && !tapped && since >= 0 && now - since >= after && shown->CanClick();
}

void ButtonTapper::Tap(WatchedButton& watched, double now, const std::string& what) {
    lastTap_ = now;
    // Set before the click, so Due stays false until Watch finds the button gone or unclickable.
    watched.tapped = true;
    if (const Button* shown = watched.button.get()) shown->engine().log().Info(what);
    watched.button.Call(&Button::Click);
}

}  // namespace mobtown
