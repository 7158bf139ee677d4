// Set-up lines: the device and the store as the application finds them at launch.
#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"
#include "app/runner/scenario_values.h"
#include "platform/device/prefs_store.h"

namespace mobtown {
namespace {

// The number is checked while the line is read; the action only stores it in the LaunchSetup, so
// nothing changes until a launch uses it. A second line replaces the first. The upper bound, 1 <<
// 24 or 16777216, keeps the cast to int exact.
bool DeviceMemory(const Words& args, Action& action, std::string& error) {
    auto megabytes = args.size() == 1 ? ParseWhole(args[0].text, 1, 1 << 24) : std::nullopt;
    if (!megabytes) return (error = "expected a whole number of megabytes from 1"), false;
    action = [mb = static_cast<int>(*megabytes)](Session& s) {
        s.launchSetup().memoryMb = mb;
        return Outcome::Done();
    };
    return true;
}

// INT64_MAX is the bound because ParseWhole works in signed 64 bits, so the upper half of the
// unsigned seed range cannot be given. With negatives refused, the cast keeps the value.
bool Seed(const Words& args, Action& action, std::string& error) {
    auto seed = args.size() == 1 ? ParseWhole(args[0].text, 0, INT64_MAX) : std::nullopt;
    if (!seed) return (error = "expected a whole number from 0"), false;
    action = [seed = static_cast<std::uint64_t>(*seed)](Session& s) {
        s.launchSetup().seed = seed;
        return Outcome::Done();
    };
    return true;
}

// ParseIso is handed the error string, so a bad date is refused with its own reason.
bool ClockSet(const Words& args, Action& action, std::string& error) {
    if (args.size() != 1) return (error = "expected one date and time"), false;
    auto when = DateTime::ParseIso(args[0].text, &error);
    if (!when) return false;
    action = [when = *when](Session& s) {
        s.launchSetup().clock = when;
        return Outcome::Done();
    };
    return true;
}

// Type and value are checked while the line is read; what remains is a write that holds its own
// copies of key and value, since `args` need not outlive this call.
bool Prefs(const Words& args, Action& action, std::string& error) {
    if (args.size() != 3) return (error = "expected a key, a type and a value"), false;
    const std::string& key = args[0].text;
    const std::string& type = args[1].text;
    const std::string& text = args[2].text;
    std::function<void(PrefsStore&)> write;
    if (type == "int") {
        auto value = ParseWhole(text, INT32_MIN, INT32_MAX);
        if (!value) return (error = "an int value is a 32-bit whole number"), false;
        write = [key, v = static_cast<std::int32_t>(*value)](PrefsStore& prefs) {
            prefs.SetInt(key, v);
        };
    } else if (type == "float") {
        // The bound lies just under the largest float, about 3.4028e38, so the cast below stays
        // finite.
        auto value = ParseNumber(text);
        if (!value || std::abs(*value) > 3.4e38)
            return (error = "a float value is a 32-bit number"), false;
        write = [key, v = static_cast<float>(*value)](PrefsStore& prefs) {
            prefs.SetFloat(key, v);
        };
    } else if (type == "text") {
        write = [key, text](PrefsStore& prefs) { prefs.SetString(key, text); };
    } else {
        return (error = "the type is int, float or text"), false;
    }
    action = [write](Session& s) {
        // The write is queued because the store it goes to belongs to a run that may not exist
        // yet. Each line appends, where seed, memory and clock lines replace. Capturing the
        // session by reference holds because the session owns the list and cannot be copied.
        s.launchSetup().beforeBoot.push_back([write, &s] { write(s.app().run().prefs); });
        return Outcome::Done();
    };
    return true;
}

// Takes one word or three: `start Town` stores level 0, `start Town level 3` stores 3. A quoted
// "level" is not the keyword, so that line is refused.
bool Start(const Words& args, Action& action, std::string& error) {
    int level = 0;
    if (args.size() == 3 && args[1].text == "level" && !args[1].quoted) {
        auto n = ParseWhole(args[2].text, INT32_MIN, INT32_MAX);
        if (!n) return (error = "the level is a whole number"), false;
        level = static_cast<int>(*n);
    } else if (args.size() != 1) {
        return (error = "expected a scene name and maybe `level N`"), false;
    }
    // Looked up while the line is read, and also when no level is given, so a build without an
    // assignable static LevelNo refuses every `start` line before anything launches.
    const TypeInfo* type = TypeRegistry::Find("LevelSelection");
    const FieldInfo* field = type ? type->FindField("LevelNo") : nullptr;
    if (!field || !field->isStatic || !field->assign)
        return (error =
                    "this build has no class-level LevelSelection.LevelNo to start a level with"),
               false;
    action = [scene = args[0].text, level](Session& s) {
        s.launchSetup().startScene = scene;
        s.launchSetup().startLevel = level;
        return Outcome::Done();
    };
    return true;
}

}  // namespace

// A name may be two words, as in `device memory-mb`; the handler's `args` are what follows the
// name, which is why DeviceMemory expects exactly one.
std::vector<LineHandler> SetUpLines() {
    const LineRole setUp = LineRole::SetUp;
    return {
        {"device memory-mb", setUp, "device memory-mb N", "the device's memory, read at boot",
         DeviceMemory},
        {"seed", setUp, "seed N", "seed of every random draw", Seed},
        {"clock set", setUp, "clock set 2026-12-23T10:00:00",
         "the device's local date and time at launch", ClockSet},
        {"prefs", setUp, "prefs KEY int|float|text VALUE", "a value already in the store at launch",
         Prefs},
        {"start", setUp, "start SCENE [level N]",
         "after the boot scene, SCENE loads with LevelSelection.LevelNo = N", Start},
    };
}

}  // namespace mobtown
