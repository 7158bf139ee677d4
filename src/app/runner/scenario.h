#pragma once
// `mobtown run FILE.scn`: a scripted play-through with checks, one line of the scenario
// language at a time (see docs/scenarios.md).
//   exit 0   every line ran: "N passed, 0 failed"
//   exit 1   an expectation failed, the game refused a line, or a scene did not load
//   exit 2   a line that cannot be parsed, a selector that names nothing, bad options
#include <string>
#include <string_view>

#include "app/runner/scenario_session.h"

namespace mobtown {

struct ScenarioResult {
    int exitCode = 0;
    std::string output;  // what the run reports: the failure, or the count of checks
};

// Runs the scenario `text`; `file` names it in messages. `log`, when given, receives the
// run's log as the run ended.
ScenarioResult RunScenario(const RunOptions& options, const std::string& file,
                           std::string_view text, std::vector<LogLine>* log = nullptr);
// Reads the file, then runs it.
ScenarioResult RunScenarioFile(const RunOptions& options, const std::string& path);

}  // namespace mobtown
