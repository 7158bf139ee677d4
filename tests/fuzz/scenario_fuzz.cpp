// Scenario files as `mobtown run` reads them before anything runs: every line split into
// words and prepared into its action, or refused with a reason. A ${NAME} stands for a
// number, as a value stored by `let` often does.
#include "app/runner/scenario_lines.h"
#include "fuzz_support.h"

using namespace mobtown;

namespace {

std::string WithValues(std::string_view line) {
    std::string out;
    for (size_t at = 0; at < line.size();) {
        const size_t open = line.find("${", at);
        const size_t close = open == std::string_view::npos ? open : line.find('}', open);
        if (close == std::string_view::npos) {
            out += line.substr(at);
            break;
        }
        out += std::string(line.substr(at, open - at)) + "12.5";
        at = close + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartAsTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = WithValues(StripComment(text.substr(start, end - start)));
        start = end + 1;
        if (line.empty()) continue;
        Words words;
        PreparedLine prepared;
        std::string error;
        const bool ok = SplitWords(line, words, error) && PrepareLine(words, prepared, error);
        fuzz::Require(ok ? prepared.handler != nullptr : !error.empty(),
                      "a line is prepared or refused with a reason");
    }
    return 0;
}
