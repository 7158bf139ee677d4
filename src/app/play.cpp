/*
 * Reads typed lines, runs each on one Session and prints what it changed. RunPlay checks the data
 * folder and the recording's path first; then each line loses its comment, has its variables
 * substituted, is split and prepared, and runs on the session directly or through the recorder.
 * Look takes a Screen after each command, and ShowChanges compares it with the one kept from
 * before. A recording has to be finished while the game still runs, so that happens ahead of
 * `quit`, or after the loop when the input ends.
 */
#include "app/play.h"

#include <cstdio>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <ostream>

#include "app/record/session_recorder.h"
#include "platform/core/describe.h"
#include "platform/device/data_dir.h"
#include "platform/device/web.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

// What a person sees of the game: the scene, the objects shown and the texts on them.
struct Screen {
    std::string scene;
    // Of several objects with the same path, the one visited last sets the entry.
    std::map<std::string, bool> objects;        // path -> active in the hierarchy
    std::map<std::string, std::string> labels;  // path -> text of a shown label or field
};

Screen Look(Session& session) {
    Screen screen;
    // An ended session gives an empty Screen, and its engine is not touched.
    if (session.ended()) return screen;
    Engine& engine = session.engine();
    screen.scene = engine.activeScene().name;
    engine.ForEachObject([&](GameObject* object) {
        screen.objects[object->Path()] = object->activeInHierarchy();
        for (const auto& c : object->components()) {
            auto* widget = dynamic_cast<UIElement*>(c.get());
            // Looked up by field name, so a widget type takes part by having a "text" field; Look
            // needs no list of classes.
            const FieldInfo* field = widget ? widget->Type().FindField("text") : nullptr;
            // Hidden widgets are left out, so a label that comes into view counts as new text and
            // is printed even if its words never changed.
            if (!field || !widget->IsShown()) continue;
            if (Value text = field->read(widget); text.kind == Value::Kind::Text)
                screen.labels[object->Path()] = text.text;
        }
    });
    return screen;
}

// At most this many lines of changes after one command: a scene load changes everything.
constexpr int kMaxChangeLines = 20;

void ShowChanges(const Screen& before, const Screen& after, std::ostream& out) {
    // One line with the new scene's name and object count stands for the whole difference. Loading
    // the same scene again does not end here: it is compared path by path.
    if (after.scene != before.scene) {
        out << "  scene: " << Printable(after.scene) << " (" << after.objects.size()
            << " objects)\n";
        return;
    }
    int shown = 0, more = 0;
    // Lines past the limit are counted, not printed: 25 changes give 20 lines and "... and 5
    // more". Objects go before labels, so label texts are the first to be cut.
    auto line = [&](const std::string& text) {
        if (shown < kMaxChangeLines) {
            out << "  " << Printable(text) << "\n";
            ++shown;
        } else {
            ++more;
        }
    };
    for (const auto& [path, active] : after.objects) {
        auto it = before.objects.find(path);
        if (it == before.objects.end())
            line("+ " + path + (active ? "" : " (inactive)"));
        else if (it->second != active)
            line((active ? "on  " : "off ") + path);
    }
    for (const auto& [path, active] : before.objects)
        if (!after.objects.count(path)) line("- " + path);
    // New and changed texts are reported; a label that went out of view gets no line of its own.
    for (const auto& [path, text] : after.labels) {
        auto it = before.labels.find(path);
        if (it == before.labels.end() || it->second != text) line(path + ": \"" + text + "\"");
    }
    if (more) out << "  ... and " << more << " more\n";
}

void Help(std::ostream& out) {
    out << "Type one line at a time; `#` starts a comment.\n"
           "  help                          this list\n"
           "  look                          the shown labels and the buttons you can press\n"
           "  pin                           with --record: checks of the state now go into "
           "the recording\n";
    for (const LineHandler& handler : LineHandlers()) {
        std::string usage = handler.usage;
        // Pads to 30 columns but keeps at least one space: a usage of 12 characters becomes 30,
        // one of 34 becomes 35.
        usage.resize(std::max<size_t>(usage.size() + 1, 30), ' ');
        out << "  " << usage << handler.meaning << "\n";
    }
}

void ShowScreen(Session& session, std::ostream& out) {
    if (session.ended()) return;
    const Screen screen = Look(session);
    out << "  scene: " << Printable(screen.scene) << "\n";
    for (const auto& [path, text] : screen.labels)
        out << "  " << Printable(path) << ": \"" << Printable(text) << "\"\n";
    session.engine().ForEachObject([&](GameObject* object) {
        auto* button = object->GetComponent<Button>();
        if (!button || !button->CanClick()) return;
        out << "  button " << Printable(object->Path());
        // Bindings without an operation or a component are passed over; the button itself is still
        // listed.
        for (const Binding& b : button->onClick.Bindings())
            if (const Component* target = b.component.get(); b.op && target)
                out << "  [press " << target->Type().name << "." << b.call << "]";
        out << "\n";
    });
}

void FinishRecording(SessionRecorder& recorder, std::ostream& out) {
    std::string error;
    if (recorder.Finish(error))
        out << "  recorded in " << Printable(recorder.path()) << "\n";
    else
        out << "  the recording " << Printable(recorder.path()) << ": " << Printable(error) << "\n";
}

}  // namespace

int RunPlay(const RunOptions& options, std::istream& in, std::ostream& out, bool interactive,
            const std::string& recordPath) {
    const DataDirResult dataDir = ResolveDataDir(options.dataDir);
    if (!dataDir.ok()) {
        out << "mobtown play: " << Printable(dataDir.error) << "\n";
        return 2;
    }
    // A recording that cannot be written is known before anything is played.
    if (!recordPath.empty() && !std::ofstream(recordPath, std::ios::app)) {
        // The test opens in append mode because that leaves the contents of an earlier recording
        // alone.
        out << "mobtown play: cannot write the recording " << Printable(recordPath) << "\n";
        return 2;
    }
    // Set after the early returns, so they need not undo it. The block below destroys the recorder
    // and the session before it is switched off again.
    Web::SetLaunching(true);
    int exitCode = 0;
    {
        Session session(options, dataDir.path);
        session.StreamLog();
        // Declared after the session so that it is destroyed first: its destructor still calls the
        // session. It is attached before Running() below because it must be watching at the first
        // launch.
        std::unique_ptr<SessionRecorder> recorder;
        if (!recordPath.empty()) recorder = std::make_unique<SessionRecorder>(session, recordPath);
        out << "Mobtown. Saves in " << Printable(dataDir.path)
            << ". Type `help` for the lines you can play.\n";
        Screen before;
        // A failed start fixes the exit code at 1 and leaves `before` empty, yet lines are still
        // read as long as the session has not ended.
        if (Outcome started = session.Running(); started.status != Status::Ok) {
            out << Printable(started.message) << "\n";
            exitCode = 1;
        } else {
            before = Look(session);
            ShowScreen(session, out);
        }
        std::string text;
        auto nextLine = [&] {
            // Flushed because getline blocks with the prompt still in the buffer; input that is
            // not interactive gets no prompts in its output.
            if (interactive) out << "> " << std::flush;
            return static_cast<bool>(std::getline(in, text));
        };
        // ended() is asked first, so after `quit` no prompt appears and no further line is taken
        // from the input.
        while (!session.ended() && nextLine()) {
            std::string line(StripComment(text));
            if (line.empty()) continue;
            // `help`, `look` and `pin` must be the whole line; anything else goes on to the
            // scenario language.
            if (line == "help") {
                Help(out);
                continue;
            }
            if (line == "look") {
                ShowScreen(session, out);
                continue;
            }
            if (line == "pin") {
                std::string error;
                if (!recorder)
                    out << "  ? `pin` writes into a recording: start with --record FILE.scn\n";
                else if (recorder->Pin(error))
                    out << "  pinned in " << Printable(recorder->path()) << "\n";
                else
                    out << "  ? " << Printable(error) << "\n";
                continue;
            }
            // The three steps stop at the first failure, whose reason is printed, and nothing is
            // run. Substitution works on `line` itself, so the recorder gets the text with the
            // values in it; it does not keep `let` lines, and a replay could not look the names
            // up.
            std::string error;
            Words words;
            PreparedLine prepared;
            if (!session.Substitute(line, error) || !SplitWords(line, words, error) ||
                !PrepareLine(words, prepared, error)) {
                out << "  ? " << Printable(error) << "\n";
                continue;
            }
            // Finish pins the end state, which needs a running game, so it cannot wait until
            // `quit` has run. The reset sends `quit` straight to the session and keeps the code
            // after the loop from finishing a second time.
            if (recorder && prepared.handler->keyword == "quit") {
                FinishRecording(*recorder, out);
                recorder.reset();
            }
            const Outcome outcome =
                recorder ? recorder->Run(prepared, line) : session.Run(prepared);
            // Fatal alone changes the exit code; a failed check or a line that cannot be carried
            // out is reported and does not by itself stop play.
            switch (outcome.status) {
                case Status::Ok:
                    if (prepared.handler->role == LineRole::Checks) out << "  ok\n";
                    break;
                case Status::Failed:
                    out << "  no: " << Printable(outcome.message) << "\n";
                    break;
                case Status::Unresolved:
                case Status::Invalid:
                    out << "  ? " << Printable(outcome.message) << "\n";
                    break;
                case Status::Fatal:
                    out << "  " << outcome.message << "\n";
                    exitCode = 1;
                    break;
            }
            const Screen after = Look(session);
            // After the end Look returns an empty Screen, which would show up here as a change to
            // a scene with no name.
            if (!session.ended()) ShowChanges(before, after, out);
            before = after;
        }
        // Reached with a recorder when the loop stopped without a `quit` line, as at the end of
        // the input.
        if (recorder) FinishRecording(*recorder, out);
    }
    Web::SetLaunching(false);
    return exitCode;
}

}  // namespace mobtown
