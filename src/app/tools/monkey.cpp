#include "app/tools/monkey.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "core/saved_keys.h"
#include "platform/core/log.h"
#include "platform/ui/drag.h"
#include "platform/ui/ui.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOBTOWN_MONKEY_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MOBTOWN_MONKEY_SANITIZER 1
#endif
#ifdef MOBTOWN_MONKEY_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace mobtown {
namespace {

// Error lines the game writes by design when a player or the network gets it there: ad
// loads that find no fill or no network, ads that fail to open, and the consent service
// without a network. Any other error line is a fault.
constexpr std::string_view kKnownErrors[] = {
    "Rewarded ad failed to load an ad with error : ",
    "rewarded interstitial ad failed to load an ad with error : ",
    "Rewarded ad failed to open full screen content with error : ",
    "Rewarded interstitial ad failed to open full screen content with error : ",
    "Consent information update failed: ",
    "Consent form failed: ",
};

// Log lines that name why the coins changed.
constexpr std::string_view kCoinCauses[] = {
    "Coins ",
};

enum class KeyKind { Int, Float, Text };
struct CataloguedKey {
    const char* key;
    bool prefix;  // the key is this prefix followed by an index
    KeyKind kind;
};

// The saved-key catalogue with the type each key is always written with.
const CataloguedKey kCatalogue[] = {
    {keys::TotalCash, false, KeyKind::Int},     {keys::UnlockLevelPrefix, true, KeyKind::Int},
    {keys::VehiclePrefix, true, KeyKind::Int},  {keys::Complete_2_Reward, false, KeyKind::Int},
    {keys::Control, false, KeyKind::Int},       {keys::Graphics, false, KeyKind::Int},
    {keys::Music, false, KeyKind::Float},       {keys::Sound, false, KeyKind::Float},
    {keys::Quality, false, KeyKind::Int},       {keys::PPCheck, false, KeyKind::Int},
    {keys::ProfileCheck, false, KeyKind::Int},  {keys::ProfileHasName, false, KeyKind::Int},
    {keys::Name, false, KeyKind::Text},         {keys::Age, false, KeyKind::Float},
    {keys::Gender, false, KeyKind::Int},        {keys::Country, false, KeyKind::Int},
    {keys::Character, false, KeyKind::Int},     {keys::FIRST_SPIN_KEY, false, KeyKind::Int},
    {keys::TIMER_KEY, false, KeyKind::Text},
    {keys::WHEEL_SPIN_KEY, false, KeyKind::Int},    {keys::PayTax, false, KeyKind::Int},
    {keys::LevelSkip, false, KeyKind::Int},     {keys::UnlockCar, false, KeyKind::Int},
    {keys::SkipAnimation, false, KeyKind::Int},
};

// The session being played, as the lines that replay it; written out if the process dies.
std::string g_replay;

void WriteReplay() {
    const std::string text = "\nmonkey: the process died during this session\n" + g_replay;
    ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

void OnFatalSignal(int signal) {
    WriteReplay();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void WatchForDeath() {
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) ::signal(signal, OnFatalSignal);
#ifdef MOBTOWN_MONKEY_SANITIZER
    __sanitizer_set_death_callback(WriteReplay);
#endif
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

class Player {
  public:
    explicit Player(std::uint64_t seed) : random_(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    double Between(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    bool Chance(double p) { return Between(0, 1) < p; }
    template <class T>
    const T& Pick(const std::vector<T>& from) {
        return from[static_cast<size_t>(Below(static_cast<int>(from.size())))];
    }

    // Text as a phone keyboard may type it: letters, accents, other scripts, emoji,
    // quotes and blanks.
    std::string Typed() {
        static constexpr const char* kPieces[] = {"a", "Z",  "7",  " ", "é", "ß", "Ж", "漢",
                                                  "🚗", "\"", "\\", "'", "-", "_", "\t"};
        std::string text;
        for (int n = Below(16); n > 0; --n) text += kPieces[Below(std::size(kPieces))];
        return text;
    }

    std::string Number(double low, double high) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", Between(low, high));
        return buffer;
    }

  private:
    std::mt19937_64 random_;
};

// What a finger can reach on the screen now.
struct Reachable {
    std::vector<std::string> buttons, sliders, fields, drags;
};

Reachable OnScreen(Session& session) {
    Reachable found;
    if (session.ended()) return found;
    session.engine().ForEachObject([&](GameObject* object) {
        if (!object->activeInHierarchy()) return;
        for (const auto& component : object->components()) {
            const Component* c = component.get();
            if (const auto* button = dynamic_cast<const Button*>(c)) {
                if (button->CanClick()) found.buttons.push_back(object->Path());
            } else if (dynamic_cast<const Slider*>(c)) {
                found.sliders.push_back(object->Path());
            } else if (dynamic_cast<const InputField*>(c)) {
                found.fields.push_back(object->Path());
            } else if (dynamic_cast<const DragArea*>(c)) {
                found.drags.push_back(object->Path());
            }
        }
    });
    return found;
}

std::string Waiting(Player& p) {
    return p.Chance(0.3) ? "frames " + std::to_string(1 + p.Below(30))
                         : "wait " + p.Number(0.05, 4);
}

// The next line a careless player plays; a finger aimed at nothing waits instead.
std::string NextLine(Player& p, Session& session) {
    const Reachable r = OnScreen(session);
    const int roll = p.Below(100);
    if (roll < 45) return r.buttons.empty() ? Waiting(p) : "click " + Quoted(p.Pick(r.buttons));
    if (roll < 51)
        return r.sliders.empty() ? Waiting(p)
                                 : "slide " + Quoted(p.Pick(r.sliders)) + " " + p.Number(-1, 101);
    if (roll < 56)
        return r.fields.empty() ? Waiting(p)
                                : "type " + Quoted(p.Pick(r.fields)) + " " + Quoted(p.Typed());
    if (roll < 60)
        return r.drags.empty()
                   ? Waiting(p)
                   : "drag " + Quoted(p.Pick(r.drags)) + " " + p.Number(-400, 400) + " " +
                         p.Number(-400, 400) + " " + std::to_string(1 + p.Below(20));
    if (roll < 63) return p.Chance(0.5) ? "background" : "foreground";
    if (roll < 64) return "restart";
    if (roll < 65) return "crash";
    if (roll < 67) {
        static const std::vector<std::string> formats = {
            "interstitial", "app_open", "rewarded", "rewarded_interstitial", "banner", "all"};
        return "ads fill " + p.Pick(formats) + (p.Chance(0.6) ? " on" : " off");
    }
    if (roll < 69) {
        static const std::vector<std::string> users = {"watch", "close", "wait"};
        return "ads user " + p.Pick(users);
    }
    if (roll < 72) {
        static const std::vector<std::string> outcomes = {"watch", "close", "fail"};
        return "ad " + p.Pick(outcomes);
    }
    if (roll < 80) {
        const Words probe{{"input"}, {"move"}};
        if (FindLineHandler(probe)) {
            const int kind = p.Below(3);
            if (kind == 0) return "input move " + p.Number(-1, 1) + " " + p.Number(-1, 1);
            if (kind == 1) return "input drive " + p.Number(-1, 1) + " " + p.Number(-1, 1);
            return std::string("input fire ") + (p.Chance(0.5) ? "on" : "off");
        }
    }
    return Waiting(p);
}

// The lines before anything plays: the device and the remote switches of this session.
std::vector<std::string> SetUpLines(Player& p) {
    std::vector<std::string> lines;
    static const std::vector<std::string> memory = {"1000", "2049", "2050", "4999", "5000", "8000"};
    lines.push_back("device memory-mb " + p.Pick(memory));
    // A third of the sessions go straight to a level, so the gameplay scene gets its share.
    if (p.Chance(0.33))
        lines.push_back("start \"Gangster Mode\" level " + std::to_string(p.Below(5)));
    if (p.Chance(0.05)) {
        lines.push_back("network off");
    } else if (p.Chance(0.7)) {
        std::string remote = "remote";
        for (const AdSwitch& s : AdSwitches())
            if (p.Chance(0.3))
                remote += std::string(" ") + s.key + (p.Chance(0.7) ? "=true" : "=false");
        if (remote != "remote") lines.push_back(remote);
    }
    return lines;
}

Outcome Play(Session& session, const std::string& line) {
    Words words;
    PreparedLine prepared;
    std::string error;
    if (!SplitWords(line, words, error) || !PrepareLine(words, prepared, error))
        return Outcome::Invalid(error);
    return session.Run(prepared);
}

bool KnownError(const std::string& text) {
    for (std::string_view known : kKnownErrors)
        if (text.find(known) != std::string::npos) return true;
    return false;
}

bool OfKind(const PrefsValue& value, KeyKind kind) {
    switch (kind) {
        case KeyKind::Int:
            return std::holds_alternative<std::int32_t>(value);
        case KeyKind::Float:
            return std::holds_alternative<float>(value);
        case KeyKind::Text:
            return std::holds_alternative<std::string>(value);
    }
    return false;
}

// Every catalogued key the store holds has its type. Indexed keys are checked up to
// index 20, beyond every list of the game.
std::string CheckCatalogue(const PrefsStore& prefs) {
    for (const CataloguedKey& k : kCatalogue) {
        for (int i = k.prefix ? 0 : -1; i < (k.prefix ? 21 : 0); ++i) {
            const std::string key = i < 0 ? k.key : k.key + std::to_string(i);
            const std::optional<PrefsValue> stored = prefs.Find(key);
            if (stored && !OfKind(*stored, k.kind))
                return "the store holds \"" + key + "\" with another type than the catalogue's";
        }
    }
    return "";
}

// The invariants after a step; empty when they hold.
class Watch {
  public:
    std::string After(Session& session, const std::string& line) {
        std::string coinCause;
        const std::vector<LogLine>& lines = session.app().run().log.Lines();
        for (; seen_ < lines.size(); ++seen_) {
            const LogLine& line = lines[seen_];
            if (line.error && !KnownError(line.text))
                return "an error line outside the known list: " + Printable(line.text);
            for (std::string_view cause : kCoinCauses)
                if (line.text.find(cause) != std::string::npos) coinCause = line.text;
        }
        if (!frameFault_.empty()) return frameFault_;
        const PrefsStore& prefs = session.app().run().prefs;
        if (std::string fault = CheckCatalogue(prefs); !fault.empty()) return fault;
        const std::int32_t coins = prefs.GetInt(keys::TotalCash, 0);
        if (coins < 0) return "the coins went negative: " + std::to_string(coins);
        // A crash loses what was not flushed; the coins are what the store kept.
        const bool crashed = line == "crash";
        if (coins != coins_ && coinCause.empty() && !crashed && !session.ended())
            return "the coins changed from " + std::to_string(coins_) + " to " +
                   std::to_string(coins) + " and no log line names why";
        coins_ = coins;
        return "";
    }
    // After each frame: the game's time runs at full speed or at the slow motion of its
    // cutscenes, nothing else.
    void Frame(Engine& engine) {
        if (frameFault_.empty() && engine.timeScale != 1.0f && engine.timeScale != 0.4f)
            frameFault_ = "the time scale is " + std::to_string(engine.timeScale);
    }
    // The log is cleared when a session starts; the coins are what the store holds.
    void Start(Session& session) {
        seen_ = 0;
        coins_ = session.app().run().prefs.GetInt(keys::TotalCash, 0);
    }

  private:
    size_t seen_ = 0;
    std::int32_t coins_ = 0;
    std::string frameFault_;
};

struct SessionResult {
    std::string fault;  // empty when every invariant held
    std::vector<std::string> lines;
    int steps = 0;
};

SessionResult PlaySession(const MonkeyOptions& options, std::uint64_t seed) {
    SessionResult result;
    Player player(seed);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mobtown-monkey-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {"cannot make a data folder", {}, 0};
    const std::string dataDir = pattern;
    RunOptions run = options.run;
    run.seed = seed;
    g_replay = "# seed " + std::to_string(seed) + "\n";
    Watch watch;
    {
        Session session(run, dataDir);
        session.afterFrame = [&watch](Engine& engine) { watch.Frame(engine); };
        result.lines = SetUpLines(player);
        for (const std::string& line : result.lines) {
            g_replay += line + "\n";
            if (Outcome o = Play(session, line); o.status != Status::Ok)
                return {"set-up line refused: " + o.message, result.lines, 0};
        }
        // The first look at the screen launches the game.
        if (Outcome o = Play(session, "frames 1"); o.status == Status::Fatal) {
            result.fault = o.message;
            return result;
        }
        result.lines.push_back("frames 1");
        watch.Start(session);
        for (int step = 0; step < options.steps && !session.ended(); ++step) {
            const std::string line = NextLine(player, session);
            result.lines.push_back(line);
            g_replay += line + "\n";
            ++result.steps;
            const Outcome outcome = Play(session, line);
            // A line the game refuses (a tap on nothing, an ad line with no ad open) is
            // part of careless play; a scene that does not load is not.
            if (outcome.status == Status::Fatal) {
                result.fault = outcome.message;
                break;
            }
            if (std::string fault = watch.After(session, line); !fault.empty()) {
                result.fault = fault;
                break;
            }
        }
    }
    // The store the session left loads, with every catalogued key of its type.
    if (result.fault.empty()) {
        Log log;
        PrefsStore left(log);
        left.Open(dataDir);
        for (const LogLine& line : log.Lines())
            if (line.error) result.fault = "the store left behind does not load: " + line.text;
        if (result.fault.empty()) result.fault = CheckCatalogue(left);
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return result;
}

}  // namespace

int RunMonkey(const MonkeyOptions& options, std::ostream& out) {
    WatchForDeath();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    long played = 0;
    long steps = 0;
    for (long k = 0; k < options.sessions; ++k) {
        if (options.minutes > 0 &&
            Clock::now() - start > std::chrono::duration<double>(options.minutes * 60))
            break;
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(k);
        const SessionResult result = PlaySession(options, seed);
        ++played;
        steps += result.steps;
        if (!result.fault.empty()) {
            out << "monkey: session " << k + 1 << " (seed " << seed << ") broke an invariant after "
                << result.steps << " steps: " << Printable(result.fault) << "\n"
                << "replay: save the lines below as FILE.scn, then `mobtown run FILE.scn --seed "
                << seed << "`, or `mobtown monkey --sessions 1 --seed " << seed << "`\n";
            for (const std::string& line : result.lines) out << line << "\n";
            return 1;
        }
        if (played % 100 == 0)
            out << "monkey: " << played << " sessions, " << steps << " steps\n" << std::flush;
    }
    out << played << " sessions, " << steps << " steps, every invariant held\n";
    return 0;
}

}  // namespace mobtown
