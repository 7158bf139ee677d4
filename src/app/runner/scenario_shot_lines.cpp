// `shot NAME`: a picture of what the player's screen shows now, drawn by the renderer the
// run was given, without a display.
#include <filesystem>

#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"
#include "app/runner/scenario_values.h"

namespace mobtown {
namespace {

// A picture's name becomes a file name in the shots folder, so it may not reach outside it.
bool PictureName(const std::string& name, std::string& error) {
    const bool fits = !name.empty() && name.size() <= 100 && name.front() != '.' &&
                      name.find_first_not_of(
                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                          "0123456789_-.") == std::string::npos;
    if (!fits)
        error =
            "a picture's NAME is 1 to 100 letters, digits, '_', '-' or '.', not starting with '.', "
            "not \"" +
            Printable(name) + "\"";
    return fits;
}

bool Shot(const Words& args, Action& action, std::string& error) {
    if (args.size() != 1) return (error = "expected the picture's NAME"), false;
    if (!PictureName(args[0].text, error)) return false;
    action = [name = args[0].text](Session& s) {
        const RunOptions& options = s.options();
        if (options.shotsDir.empty()) return Outcome::Done();
        if (!s.NewShotName(name))
            return Outcome::Invalid("a picture named \"" + name +
                                    "\" was written already in this run");
        const std::string path =
            (std::filesystem::path(options.shotsDir) / (name + ".png")).string();
        if (!options.writeShot) return Outcome::Fail("this run was given no renderer for pictures");
        std::string problem;
        if (!options.writeShot(s.engine(), options.screenWidth, options.screenHeight, path,
                               problem))
            return Outcome::Fail(problem);
        return Outcome::Done();
    };
    return true;
}

}  // namespace

std::vector<LineHandler> ShotLines() {
    return {{"shot", LineRole::Plays, "shot NAME",
             "with --shots DIR, writes what the screen shows now to DIR/NAME.png", Shot}};
}

}  // namespace mobtown
