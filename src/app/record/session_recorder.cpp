#include "app/record/session_recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "app/runner/selector.h"
#include "core/game_state.h"
#include "platform/core/engine.h"
#include "platform/device/clock.h"
#include "platform/device/device.h"
#include "platform/device/prefs_store.h"
#include "platform/services/remote_config.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

// Enough digits that a float read back is the same float.
std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::string Vector(Vec3 v) {
    return Number(v.x) + "," + Number(v.y) + "," + Number(v.z);
}

std::string Iso(const DateTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.Year(), t.Month(),
                  t.Day(), t.Hour(), t.Minute(), t.Second());
    return buffer;
}

// The stored value as the set-up line and the check write it; empty for a float that no
// line can write (NaN, infinities).
std::string StoredWords(const PrefsValue& value, const char** type) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        *type = "int";
        return std::to_string(*i);
    }
    if (const auto* f = std::get_if<float>(&value)) {
        *type = "float";
        return std::isfinite(*f) ? Number(*f) : std::string();
    }
    *type = "text";
    return SessionRecorder::Word(std::get<std::string>(value));
}

// A name a path may hold as it is: a selector's name ends at these.
bool PlainName(const std::string& name) {
    return !name.empty() && name.find_first_of("/:.[#") == std::string::npos;
}

// The object `text` names now, or null.
const GameObject* Named(const std::string& text, const Engine& engine) {
    std::string error;
    auto selector = ParseSelector(text, error);
    if (!selector) return nullptr;
    Selected selected;
    if (!Resolve(*selector, engine, selected, error)) return nullptr;
    return ObjectOf(selected.value);
}

bool HasCanvas(const GameObject& object) {
    return object.GetComponent<Canvas>() != nullptr;
}

// The screens of the top canvases and the panels in their groups, pinned as open or shut
// where their parent is shown.
void PinPanels(const Engine& engine, std::vector<std::string>& out) {
    auto pin = [&](const GameObject& object) {
        const std::string selector = SessionRecorder::SelectorOf(object);
        if (selector.empty()) return;
        out.push_back(
            std::string(object.activeInHierarchy() ? "expect active " : "expect inactive ") +
            SessionRecorder::Word(selector));
    };
    engine.ForEachObject([&](GameObject* object) {
        if (!HasCanvas(*object)) return;
        for (const GameObject* up = object->parent(); up; up = up->parent())
            if (HasCanvas(*up)) return;
        if (!object->activeInHierarchy()) return;
        for (const auto& screen : object->children()) {
            pin(*screen);
            if (!screen->activeInHierarchy()) continue;
            for (const auto& panel : screen->children()) pin(*panel);
        }
    });
}

// Lines a recording keeps as written: what the player did. Time is kept as the steps it
// ran, the hands are read before each frame.
bool KeptAsWritten(const PreparedLine& line) {
    const LineRole role = line.handler->role;
    if (role != LineRole::Plays && role != LineRole::PassesTime) return false;
    const std::string& keyword = line.handler->keyword;
    for (const char* counted : {"wait", "frames", "until", "quit", "let"})
        if (keyword == counted) return false;
    return keyword.rfind("input ", 0) != 0;
}

}  // namespace

SessionRecorder::SessionRecorder(Session& session, std::string path)
    : session_(session), path_(std::move(path)) {
    session_.Observe(this);
    // A line that taps (click, press) is kept as it was written.
    Button::WatchTaps([this](const Button& button) {
        if (!acting_ && !inFrame_) Clicked(*button.gameObject());
    });
}

SessionRecorder::~SessionRecorder() {
    if (!attached_) return;
    session_.Observe(nullptr);
    Button::WatchTaps({});
}

std::string SessionRecorder::Word(const std::string& text) {
    const bool plain = !text.empty() && text[0] != '"' && text[0] != '#' &&
                       text.find_first_of(" \t") == std::string::npos;
    if (plain) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string SessionRecorder::SelectorOf(const GameObject& object) {
    const Engine* engine = Engine::CurrentOrNull();
    if (!engine) return {};
    std::vector<const GameObject*> chain;
    for (const GameObject* at = &object; at; at = at->parent()) chain.push_back(at);
    const GameObject* root = chain.back();
    if (!PlainName(root->name())) return {};
    // By names where the first of that name is the one, else by place among the children.
    std::string text = "/" + root->name();
    for (size_t i = chain.size() - 1; i-- > 0;) {
        const GameObject* parent = chain[i + 1];
        const GameObject* child = chain[i];
        const auto& siblings = parent->children();
        size_t place = 0;
        bool firstOfName = PlainName(child->name());
        for (size_t k = 0; k < siblings.size(); ++k) {
            if (siblings[k].get() == child) {
                place = k;
                break;
            }
            if (siblings[k]->name() == child->name()) firstOfName = false;
        }
        text += firstOfName ? "/" + child->name() : "/#" + std::to_string(place);
    }
    return Named(text, *engine) == &object ? text : std::string();
}

void SessionRecorder::Launched() {
    const LaunchSetup& setup = session_.launchSetup();
    launch_.clear();
    body_.clear();
    pendingFrames_ = 0;
    hands_ = Hands{};  // class-level state starts fresh with each launch
    launch_.push_back("seed " + std::to_string(setup.seed.value_or(session_.options().seed)));
    const RunState& run = session_.app().run();
    launch_.push_back("device memory-mb " + std::to_string(run.device.MemoryMb()));
    launch_.push_back("clock set " + Iso(run.clock.Now()));
    if (session_.options().offline) launch_.push_back("network off");
    storeKeysAtLaunch_.clear();
    for (const auto& [key, value] : session_.app().run().prefs.Entries()) {
        storeKeysAtLaunch_.push_back(key);
        const char* type = "";
        const std::string words = StoredWords(value, &type);
        if (words.empty())
            launch_.push_back("# " + key + " holds a float no line can write");
        else
            launch_.push_back("prefs " + Word(key) + " " + type + " " + words);
    }
    if (setup.startScene)
        launch_.push_back("start " + Word(*setup.startScene) + " level " +
                          std::to_string(setup.startLevel));
}

void SessionRecorder::FrameStarts(double seconds) {
    inFrame_ = true;
    if (acting_) return;
    const Hands held = session_.engine().input().Held();
    if (held.move.x != hands_.move.x || held.move.y != hands_.move.y)
        Add("input move " + Number(held.move.x) + " " + Number(held.move.y));
    if (held.throttle != hands_.throttle || held.steer != hands_.steer)
        Add("input drive " + Number(held.throttle) + " " + Number(held.steer));
    if (held.fire != hands_.fire) Add(std::string("input fire ") + (held.fire ? "on" : "off"));
    hands_ = held;
    if (seconds == session_.options().step) {
        ++pendingFrames_;
        return;
    }
    // A shortened last frame of a wait: a wait shorter than one step is that one frame.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "wait %.17g", seconds);
    Add(buffer);
}

void SessionRecorder::FlushFrames() {
    if (pendingFrames_ == 0) return;
    body_.push_back("frames " + std::to_string(pendingFrames_));
    pendingFrames_ = 0;
}

void SessionRecorder::Add(const std::string& line) {
    FlushFrames();
    body_.push_back(line);
}

Outcome SessionRecorder::Run(const PreparedLine& prepared, const std::string& line) {
    if (!KeptAsWritten(prepared)) return session_.Run(prepared);
    acting_ = true;
    Outcome outcome = session_.Run(prepared);
    acting_ = false;
    if (outcome.status == Status::Ok) Add(line);
    return outcome;
}

std::string SessionRecorder::Naming(const GameObject& object, const std::string& line) const {
    const std::string selector = SelectorOf(object);
    if (selector.empty()) return "# " + line + " on " + object.Path() + ", which no selector names";
    return line + " " + Word(selector);
}

void SessionRecorder::Clicked(const GameObject& object) {
    Add(Naming(object, "click"));
}

void SessionRecorder::Slid(const Slider& slider) {
    Add(Naming(*slider.gameObject(), "slide") + " " + Number(slider.value()));
}

void SessionRecorder::Typed(const InputField& field, const std::string& text) {
    Add(Naming(*field.gameObject(), "type") + " " + Word(text));
}

void SessionRecorder::AdClosed() {
    Add("ad close");
}

bool SessionRecorder::Pin(std::string& error) {
    if (session_.ended() || !session_.app().running()) {
        error = "the game is not running: there is nothing to pin";
        return false;
    }
    FlushFrames();
    Engine& engine = session_.engine();
    std::vector<std::string> pin;
    pin.push_back("# The state " + Number(engine.realTime) + " s into the session.");
    // Where the car and the player stand first: a replay that steered otherwise stops here.
    for (const char* who : {"GameManager.AllCars", "Player"}) {
        const GameObject* object = Named(who, engine);
        const std::string selector = object ? SelectorOf(*object) : std::string();
        if (selector.empty()) continue;
        pin.push_back("expect field " + Word(selector + ".position") + " " +
                      Vector(object->position()));
        pin.push_back("expect field " + Word(selector + ".rotation") + " " +
                      Vector(object->eulerAngles()));
    }
    pin.push_back("expect engine scene " + Word(engine.activeScene().name));
    for (const auto& [key, value] : session_.app().run().prefs.Entries()) {
        const char* type = "";
        const std::string words = StoredWords(value, &type);
        if (!words.empty()) pin.push_back("expect pref " + Word(key) + " " + words);
    }
    for (const std::string& key : storeKeysAtLaunch_)
        if (!session_.app().run().prefs.HasKey(key))
            pin.push_back("expect pref " + Word(key) + " missing");
    PinPanels(engine, pin);
    body_.insert(body_.end(), pin.begin(), pin.end());
    // The configuration the game fetched: the replay's source serves the same values.
    remote_.clear();
    for (const auto& [key, value] : session_.app().remoteConfig().ActiveValues())
        if (IsAdSwitch(key)) remote_ += " " + key + "=" + (value ? "true" : "false");
    return Save(error);
}

bool SessionRecorder::Finish(std::string& error) {
    const bool pinned = Pin(error);
    session_.Observe(nullptr);
    Button::WatchTaps({});
    attached_ = false;
    if (pinned) return true;
    // Nothing left to pin (the game quit): what was played still reaches the file.
    FlushFrames();
    std::string saveError;
    if (!Save(saveError)) error += "; " + saveError;
    return false;
}

// The file is written whole under a new name of its own in the same folder, then takes
// the recording's name, so a recording cut short by a full disk leaves the last one whole.
bool SessionRecorder::Save(std::string& error) const {
    std::ostringstream text;
    text << "# A session recorded by mobtown; `mobtown run "
         << std::filesystem::path(path_).filename().string() << "` replays it.\n";
    if (session_.options().step != 1.0 / 60)
        text << "# Recorded at a step of " << Number(session_.options().step)
             << " s: replay with --step " << Number(session_.options().step) << ".\n";
    for (const std::string& line : launch_) text << line << "\n";
    if (!remote_.empty() && !session_.options().offline) text << "remote" << remote_ << "\n";
    for (const std::string& line : body_) text << line << "\n";
    const std::string bytes = text.str();

    std::string temporary = path_ + ".part-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write next to " + path_ + ": " + std::strerror(errno);
        return false;
    }
    const auto failed = [&](const std::string& what) {
        error = what;
        ::unlink(temporary.c_str());
        return false;
    };
    bool written = ::fchmod(fd, 0644) == 0;
    for (size_t at = 0; written && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) at += static_cast<size_t>(n);
    }
    if (!written) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return failed("cannot write " + temporary + ": " + why);
    }
    if (::close(fd) != 0) return failed("cannot write " + temporary + ": " + std::strerror(errno));
    // Whatever took the name since the start is left alone.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return failed("cannot write " + path_ + ": it is no longer a regular file");
    if (::rename(temporary.c_str(), path_.c_str()) != 0)
        return failed("cannot write " + path_ + ": " + std::strerror(errno));
    return true;
}

}  // namespace mobtown
