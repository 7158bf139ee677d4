#pragma once
// The game binary's commands:
//   mobtown play [OPTIONS]              a person plays, typing lines of the scenario language
//   mobtown run FILE.scn [OPTIONS]      a scripted, deterministic play-through with checks
//   mobtown validate [FILE...]          checks scene and template files
// `mobtown COMMAND --help` lists each command's options. A bad or missing argument or an
// unknown command is reported with exit code 2.
#include <iosfwd>

namespace mobtown {

// Returns the process exit code; reports go to `out`, usage errors to `err`.
int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);
int RunCommandLine(int argc, char** argv);

}  // namespace mobtown
