#pragma once

namespace mobtown {

// `mobtown play|run|validate ...`: returns the process exit code.
int RunCommandLine(int argc, char** argv);

}  // namespace mobtown
