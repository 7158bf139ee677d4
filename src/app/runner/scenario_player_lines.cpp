// Lines that act as the player: taps, slides, typing, drags, contacts, enemies dying, and
// calls into the game as its scene events would make them.
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"
#include "app/runner/scenario_values.h"
#include "platform/device/prefs_store.h"
#include "platform/kits/health.h"
#include "platform/physics/physics.h"
#include "platform/ui/touch.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

// `count` is the number of words the line must have after its keyword, the selector included;
// words after the selector are left to the caller, as Slide does with its value.
bool OneSelector(const Words& args, size_t count, const char* what, Selector& out,
                 std::string& error) {
    if (args.size() != count) return (error = std::string("expected ") + what), false;
    return SelectorWord(args[0], out, error);
}

// Why a widget takes no touch: inactive, disabled or under a disabled canvas.
std::string NotShown(const UIElement& widget) {
    if (!widget.gameObject()->activeInHierarchy())
        return widget.gameObject()->Path() + " is inactive";
    if (!widget.enabled()) return "the " + widget.Type().name + " is disabled";
    return "the " + widget.Type().name + " is under a disabled Canvas";
}

// Finds the widget when the line runs and refuses one the player could not touch. The static_cast
// relies on SelectComponent handing back a component of the class it was asked for. `out` is set
// even when the widget is hidden, so callers must test the outcome first.
template <class Widget>
Outcome ShownWidget(Session& s, const Selector& selector, Widget*& out) {
    Component* component = nullptr;
    if (Outcome o = SelectComponent(s, selector, Widget::StaticType(), component);
        o.status != Status::Ok)
        return o;
    out = static_cast<Widget*>(component);
    return out->IsShown() ? Outcome::Done() : Outcome::Fail(NotShown(*out));
}

// Reads its words now and leaves the work to an action that runs later on a session, the shape the
// other readers follow: bad words fail at reading, while the object is looked up in the scene of
// the moment the line runs. The selector is captured by copy because `args` may be gone by then.
bool Click(const Words& args, Action& action, std::string& error) {
    Selector selector;
    if (!OneSelector(args, 1, "a selector", selector, error)) return false;
    action = [selector](Session& s) {
        Button* button = nullptr;
        if (Outcome o = ShownWidget(s, selector, button); o.status != Status::Ok) return o;
        if (!button->interactable) return Outcome::Fail("the button is not interactable");
        button->Click();
        return Outcome::Done();
    };
    return true;
}

// "Class.Operation" of a `press` or `call` line.
bool SplitOperation(const std::string& text, std::string& owner, std::string& operation,
                    std::string& error) {
    // Splitting at the last dot lets the owner hold dots itself: "A.B.Open" gives owner "A.B" and
    // operation "Open".
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        return (error = "expected SELECTOR.Operation, not \"" + Printable(text) + "\""), false;
    owner = text.substr(0, dot);
    operation = text.substr(dot + 1);
    return true;
}

// IsA also accepts a target of a class derived from the one the line names. With a null `arg` a
// binding matches whatever argument it passes; with one, the binding must carry an argument equal
// to it.
bool BindingCalls(const Binding& b, const TypeInfo& type, const std::string& operation,
                  const Arg* arg) {
    Component* target = b.component.get();
    return b.op && b.op->name == operation && target && target->Type().IsA(type) &&
           (!arg || (b.hasArg && SameArg(b.arg, *arg)));
}

// Finds the button by what its click does rather than by where it sits, so the line keeps working
// when the button is moved or renamed. The class, the operation and the argument's form are
// checked at reading; which button matches is settled when the line runs.
bool Press(const Words& args, Action& action, std::string& error) {
    if (args.empty() || args.size() > 2)
        return (error = "expected Class.Operation and maybe its argument"), false;
    std::string className, operation;
    if (!SplitOperation(args[0].text, className, operation, error)) return false;
    const TypeInfo* type = TypeRegistry::Find(className);
    if (!type || !type->isComponent)
        return (error = "no component class is named \"" + className + "\""), false;
    const OpInfo* op = type->FindOp(operation);
    if (!op) return (error = className + " has no operation \"" + operation + "\""), false;
    std::optional<LineArg> arg;
    if (args.size() == 2) {
        arg.emplace();
        if (!ReadLineArg(op->arg, args[1], *arg, error)) return false;
    }
    action = [type, operation, arg, shown = args[0].text](Session& s) {
        Arg wanted;
        if (arg)
            if (Outcome o = ResolveLineArg(s, *arg, wanted); o.status != Status::Ok) return o;
        // Matches are gathered during the walk and clicked after it, since a click can change the
        // objects being walked.
        std::vector<Ref<Button>> onScreen;
        size_t hidden = 0;
        s.engine().ForEachObject([&](GameObject* object) {
            for (const auto& c : object->components()) {
                auto* button = dynamic_cast<Button*>(c.get());
                if (!button || button->IsDestroyed()) continue;
                bool calls = false;
                for (const Binding& b : button->onClick.Bindings())
                    calls = calls || BindingCalls(b, *type, operation, arg ? &wanted : nullptr);
                if (!calls) continue;
                if (button->CanClick())
                    onScreen.emplace_back(button);
                else
                    ++hidden;
            }
        });
        if (onScreen.empty())
            return Outcome::Fail(
                "no button on screen calls " + shown +
                (hidden ? " (" + std::to_string(hidden) + " not shown or not interactable)" : ""));
        // With several matches the first one met in the walk is clicked and the rest are left
        // alone, so two buttons bound to the same operation still give one tap.
        onScreen.front().Call(&Button::Click);
        return Outcome::Done();
    };
    return true;
}

bool Slide(const Words& args, Action& action, std::string& error) {
    Selector selector;
    if (!OneSelector(args, 2, "a selector and a value", selector, error)) return false;
    // The bound lies just under the largest float, about 3.4028e38, so the cast to float below
    // cannot overflow.
    auto value = ParseNumber(args[1].text);
    if (!value || std::abs(*value) > 3.4e38)
        return (error = "expected a number to slide to"), false;
    action = [selector, v = static_cast<float>(*value)](Session& s) {
        Slider* slider = nullptr;
        if (Outcome o = ShownWidget(s, selector, slider); o.status != Status::Ok) return o;
        slider->SetValue(v);
        return Outcome::Done();
    };
    return true;
}

bool Type(const Words& args, Action& action, std::string& error) {
    Selector selector;
    if (!OneSelector(args, 2, "a selector and a text", selector, error)) return false;
    action = [selector, text = args[1].text](Session& s) {
        InputField* field = nullptr;
        if (Outcome o = ShownWidget(s, selector, field); o.status != Status::Ok) return o;
        field->SetTextFromUser(text);
        return Outcome::Done();
    };
    return true;
}

// The one action here that steps frames itself: press, one frame, FRAMES moves with a frame after
// each, release, one frame. The default of 10 thus takes 12 frames.
bool Drag(const Words& args, Action& action, std::string& error) {
    Selector selector;
    if (args.size() < 3 || args.size() > 4)
        return (error = "expected a selector, DX, DY and maybe FRAMES"), false;
    if (!SelectorWord(args[0], selector, error)) return false;
    auto dx = ParseNumber(args[1].text), dy = ParseNumber(args[2].text);
    auto frames =
        args.size() == 4 ? ParseWhole(args[3].text, 1, 100000) : std::optional<long long>(10);
    if (!dx || !dy || std::abs(*dx) > 1e9 || std::abs(*dy) > 1e9)
        return (error =
                    "expected the distance in pixels as DX DY, each from -1000000000 to "
                    "1000000000"),
               false;
    if (!frames) return (error = "expected FRAMES from 1 to 100000"), false;
    action = [selector, delta = Vec2{static_cast<float>(*dx), static_cast<float>(*dy)},
              n = *frames](Session& s) {
        UIElement* widget = nullptr;
        if (Outcome o = ShownWidget(s, selector, widget); o.status != Status::Ok) return o;
        // The centre is read once, before the press. Later positions are measured from it, so the
        // finger keeps a straight path even if the widget follows it.
        const Vec2 from = widget->rect.Center();
        if (!Touchscreen::Press(from.x, from.y)) return Outcome::Fail("a finger is already down");
        // A frame in which the game quits returns Ok with the session ended, so the status alone
        // is not enough: without the ended() test the drag would go on touching a game that is
        // over.
        if (Outcome o = s.Frames(1); o.status != Status::Ok || s.ended()) return o;
        for (long long i = 1; i <= n; ++i) {
            // The share is taken from the start rather than by adding steps, so rounding does not
            // build up and the last move lands on the full distance: DX 100 over 4 frames gives
            // 25, 50, 75 and 100.
            const float share = static_cast<float>(i) / static_cast<float>(n);
            Touchscreen::MoveTo(from.x + delta.x * share, from.y + delta.y * share);
            if (Outcome o = s.Frames(1); o.status != Status::Ok || s.ended()) return o;
        }
        Touchscreen::Release();
        return s.Frames(1);
    };
    return true;
}

// The collider of MOVER, and the trigger of VOLUME (its first collider when none is one).
Outcome ContactPair(Session& s, const Selector& mover, const Selector& volume, Collider*& a,
                    Collider*& b) {
    Component* found = nullptr;
    if (Outcome o = SelectComponent(s, mover, Collider::StaticType(), found);
        o.status != Status::Ok)
        return o;
    a = static_cast<Collider*>(found);
    if (Outcome o = SelectComponent(s, volume, Collider::StaticType(), found);
        o.status != Status::Ok)
        return o;
    b = static_cast<Collider*>(found);
    // SelectComponent may hand back a solid collider of an object that also carries a trigger. The
    // object's own components are then searched for the first live trigger; if there is none, the
    // solid collider stays in `b` and Touch decides.
    if (!b->isTrigger)
        for (const auto& c : b->gameObject()->components())
            if (auto* trigger = dynamic_cast<Collider*>(c.get());
                trigger && trigger->isTrigger && !trigger->IsDestroyed()) {
                b = trigger;
                break;
            }
    return Outcome::Done();
}

// Serves both `enter` and `leave`; `touching` tells which. No object is moved here: the physics
// world is told directly that the pair starts or stops touching.
bool Contact(const Words& args, Action& action, std::string& error, bool touching) {
    Selector mover, volume;
    if (args.size() != 2) return (error = "expected MOVER and VOLUME"), false;
    if (!SelectorWord(args[0], mover, error) || !SelectorWord(args[1], volume, error)) return false;
    action = [mover, volume, touching](Session& s) {
        Collider* a = nullptr;
        Collider* b = nullptr;
        if (Outcome o = ContactPair(s, mover, volume, a, b); o.status != Status::Ok) return o;
        if (!s.engine().GetSystem<PhysicsWorld>().Touch(*a, *b, touching)) {
            const char* why = PhysicsWorld::WhyNoContact(*a, *b);
            return Outcome::Fail(std::string("the pair cannot touch: ") + (why ? why : "refused"));
        }
        return Outcome::Done();
    };
    return true;
}

bool Kill(const Words& args, Action& action, std::string& error) {
    constexpr long long kMost = 1 << 20;
    auto count = args.empty()       ? std::optional<long long>(1)
                 : args.size() == 1 ? ParseWhole(args[0].text, 1, kMost)
                                    : std::nullopt;
    if (!count)
        return (error = "expected how many enemies, from 1 to " + std::to_string(kMost)), false;
    action = [n = static_cast<size_t>(*count)](Session& s) {
        std::vector<Ref<Health>> living;
        s.engine().ForEachObject([&](GameObject* object) {
            // An enemy counts when it is active, tagged and has a Health that is not dead, so dead
            // bodies still in the scene and objects switched off are left out.
            if (!object->activeInHierarchy() || !object->CompareTag("Enemy")) return;
            auto* health = object->GetComponent<Health>();
            if (health && !health->IsDead()) living.emplace_back(health);
        });
        // The count is checked before the first kill, so a line that asks for too many kills none:
        // `kill 3` with two living enemies fails and leaves both alive.
        if (living.size() < n)
            return Outcome::Fail("found " + std::to_string(living.size()) + " living enemies");
        // Each death may change the level; a later enemy gone on the way is passed over.
        for (size_t i = 0; i < n; ++i)
            if (Health* health = living[i].get()) health->Kill();
        return Outcome::Done();
    };
    return true;
}

// Unlike Press, this names an object, and its class is known when the line runs. The argument
// therefore stays a raw word until the operation is found and tells its kind.
bool Call(const Words& args, Action& action, std::string& error) {
    if (args.empty() || args.size() > 2)
        return (error = "expected SELECTOR.Operation and maybe its argument"), false;
    std::string owner, operation;
    Selector selector;
    if (!SplitOperation(args[0].text, owner, operation, error)) return false;
    if (!SelectorWord(Word{owner, false}, selector, error)) return false;
    std::optional<Word> argWord;
    if (args.size() == 2) argWord = args[1];
    action = [selector, operation, argWord](Session& s) {
        Selected selected;
        if (Outcome o = Select(s, selector, selected); o.status != Status::Ok) return o;
        // An object stands for its first component that has the operation.
        Component* target = nullptr;
        const OpInfo* op = nullptr;
        std::vector<Component*> candidates;
        if (selected.value.kind == Value::Kind::Component)
            candidates.push_back(selected.value.component);
        if (selected.value.kind == Value::Kind::Object)
            for (const auto& c : selected.value.object->components()) candidates.push_back(c.get());
        for (Component* c : candidates)
            if (!op && !c->IsDestroyed() && (op = c->Type().FindOp(operation))) target = c;
        if (!op)
            return Outcome::Invalid(selector.text + " (" + FormatValue(selected.value, true) +
                                    ") has no operation \"" + operation + "\"");
        Arg arg;
        // Both mismatches are refused before invoke: a word given to an operation that takes none,
        // and no word for one that needs it. `arg` stays as built for an operation without an
        // argument.
        if (op->arg == ArgKind::None && argWord)
            return Outcome::Invalid(operation + " takes no argument");
        if (op->arg != ArgKind::None) {
            if (!argWord) return Outcome::Invalid(operation + " takes " + ArgKindName(op->arg));
            LineArg lineArg;
            std::string why;
            if (!ReadLineArg(op->arg, *argWord, lineArg, why)) return Outcome::Invalid(why);
            if (Outcome o = ResolveLineArg(s, lineArg, arg); o.status != Status::Ok) return o;
        }
        op->invoke(target, arg);
        return Outcome::Done();
    };
    return true;
}

// What the store holds under `key`, as `let NAME = pref KEY` stores it.
std::string PrefText(const PrefsStore& prefs, const std::string& key) {
    std::optional<PrefsValue> stored = prefs.Find(key);
    if (!stored) return "missing";
    if (auto* i = std::get_if<std::int32_t>(&*stored)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&*stored)) return FormatValue(Value::Of(*f), false);
    // std::get throws for any other alternative, so a new type in PrefsValue needs its own branch
    // above this one.
    return std::get<std::string>(*stored);
}

// A sum, difference, product or quotient of two numbers; whole results read without a
// decimal point, so they compare with stored integers.
bool Arithmetic(const Word& a, const std::string& op, const Word& b, std::string& out,
                std::string& error) {
    // The words must be plain numbers by now. `${NAME}` parts are replaced before a line is read:
    // with a holding 4, `let b = ${a} + 1` arrives as 4 + 1 and gives 5.
    std::optional<double> x = ParseNumber(a.text), y = ParseNumber(b.text);
    if (!x || !y) return (error = "expected numbers on both sides of " + op), false;
    double r = 0;
    if (op == "+")
        r = *x + *y;
    else if (op == "-")
        r = *x - *y;
    else if (op == "*")
        r = *x * *y;
    else if (*y == 0)
        return (error = "division by zero"), false;
    else
        r = *x / *y;
    // Two finite numbers can still overflow a double, as 1e308 * 10 does; the infinity is refused
    // rather than stored as text.
    if (!std::isfinite(r)) return (error = "the result is out of range"), false;
    char text[64];
    // 6 / 2 is stored as "3" and 1 / 4 as "0.25". Whole numbers below 1e15 are exact in a double
    // and print in full; from there on %.9g keeps nine significant digits.
    if (r == std::trunc(r) && std::fabs(r) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", r);
    else
        std::snprintf(text, sizeof text, "%.9g", r);
    out = text;
    return true;
}

// The forms are told apart by word count: three words for a selector, four for a stored
// preference, five for arithmetic. Quoting `=`, `pref` or the operator makes it plain text, so the
// form no longer matches.
bool Let(const Words& args, Action& action, std::string& error) {
    constexpr const char* kForms = "expected NAME = SELECTOR, NAME = pref KEY or NAME = A + B";
    if (args.size() < 3 || args[1].text != "=" || args[1].quoted) return (error = kForms), false;
    const std::string& name = args[0].text;
    bool plain = !name.empty();
    for (char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!plain) return (error = "a name is made of letters, digits and _"), false;
    if (args.size() == 4 && args[2].text == "pref" && !args[2].quoted) {
        action = [name, key = args[3].text](Session& s) {
            s.Let(name, PrefText(s.app().run().prefs, key));
            return Outcome::Done();
        };
        return true;
    }
    if (args.size() == 5) {
        const std::string& op = args[3].text;
        if (args[3].quoted || (op != "+" && op != "-" && op != "*" && op != "/"))
            return (error = kForms), false;
        std::string result;
        // The result is worked out while the line is read, so the action just stores it. For a
        // line with `${NAME}` that reading happens right before it runs, so it uses the values of
        // that moment.
        if (!Arithmetic(args[2], op, args[4], result, error)) return false;
        action = [name, result](Session& s) {
            s.Let(name, result);
            return Outcome::Done();
        };
        return true;
    }
    if (args.size() != 3) return (error = kForms), false;
    Selector selector;
    if (!SelectorWord(args[2], selector, error)) return false;
    action = [name, selector](Session& s) {
        Selected selected;
        if (Outcome o = Select(s, selector, selected); o.status != Status::Ok) return o;
        const Value::Kind kind = selected.value.kind;
        if (kind == Value::Kind::List || kind == Value::Kind::Record)
            return Outcome::Invalid(selector.text + " holds " + FormatValue(selected.value, true) +
                                    ": name one of its fields or entries");
        s.Let(name, FormatValue(selected.value, false));
        return Outcome::Done();
    };
    return true;
}

template <bool touching>
bool ContactLine(const Words& a, Action& act, std::string& e) {
    return Contact(a, act, e, touching);
}

}  // namespace

// Each row ties a keyword to its role, its help and the function that reads it. The role steers
// Session::Run: `drag` is PassesTime because its action steps frames, and set-up lines are refused
// after it. A new line that steps frames needs the same role.
std::vector<LineHandler> PlayerLines() {
    const LineRole plays = LineRole::Plays;
    return {
        {"click", plays, "click SELECTOR", "taps the button on that object", Click},
        {"press", plays, "press Class.Operation [ARG]",
         "taps the button on screen whose click calls that operation", Press},
        {"slide", plays, "slide SELECTOR VALUE", "moves a slider to VALUE as a finger would",
         Slide},
        {"type", plays, "type SELECTOR TEXT",
         "replaces an input field's text as the keyboard would", Type},
        {"drag", LineRole::PassesTime, "drag SELECTOR DX DY [FRAMES]",
         "a one-finger drag from that object by DX, DY pixels over FRAMES frames (default 10)",
         Drag},
        {"enter", plays, "enter MOVER VOLUME",
         "MOVER's collider starts touching the trigger VOLUME", ContactLine<true>},
        {"leave", plays, "leave MOVER VOLUME", "MOVER's collider stops touching the trigger VOLUME",
         ContactLine<false>},
        {"kill", plays, "kill [N]", "N (default 1) living enemies lose all their health", Kill},
        {"call", plays, "call SELECTOR.Operation [ARG]", "calls an operation on a live component",
         Call},
        {"let", plays, "let NAME = SELECTOR | pref KEY | A + B",
         "stores what SELECTOR or the store under KEY holds now, or a sum (- * /), as ${NAME}",
         Let},
    };
}

}  // namespace mobtown
