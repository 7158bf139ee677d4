#include "app/window/game_buttons.h"

#include <algorithm>

#include "level/game_manager.h"
#include "platform/core/live.h"
#include "platform/ui/ui.h"

namespace mobtown {

bool TapButtonCalling(Engine& engine, std::initializer_list<std::string_view> operations) {
    Ref<Button> found;
    engine.ForEachObject([&](GameObject* object) {
        Button* button = object->GetComponent<Button>();
        if (found || !button || !button->CanClick()) return;
        for (const Binding& b : button->onClick.Bindings())
            if (b.op &&
                std::find(operations.begin(), operations.end(), b.op->name) != operations.end())
                found = button;
    });
    // Tapped once the search is over: the click may change the whole scene.
    return found.Call(&Button::Click);
}

bool TapCarButton(Engine& engine) {
    Ref<Button> found;
    Live<GameManager>(engine).With([&](GameManager& level) {
        for (const ObjRef* shown : {&level.CarEnterButton, &level.EngineStartButton}) {
            GameObject* object = shown->get();
            Button* button = object ? object->GetComponent<Button>() : nullptr;
            if (!found && button && button->CanClick()) found = button;
        }
    });
    if (found) return found.Call(&Button::Click);
    // The way out is whichever button on screen gets out of the car: the level's own
    // "Get out" of its end-of-drive panel as much as the controller's exit button.
    return TapButtonCalling(engine, {"CarExitFn"});
}

}  // namespace mobtown
