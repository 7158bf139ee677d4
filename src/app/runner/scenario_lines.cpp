/*
 * Turns the text of a scenario line into an action that a session can run later. A line is
 * stripped of its comment, cut into words and matched by its first one or two against a single
 * table, gathered on first use from the lists of each concern. The handler found then reads the
 * remaining words. Failures come back as false with a reason; no action is run here.
 */
#include "app/runner/scenario_lines.h"

#include "app/runner/scenario_builtin_lines.h"

namespace mobtown {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Prepared lines keep pointers to these handlers, so the table lives until the program ends and
// its elements must not be moved or removed.
std::deque<LineHandler>& Table() {
    static std::deque<LineHandler> table = [] {
        std::deque<LineHandler> all;
        for (auto part : {SetUpLines, TimeLines, PlayerLines, InputLines, ExpectLines, AdLines,
                          ShotLines, AutopilotLines})
            for (LineHandler& handler : part()) all.push_back(std::move(handler));
        return all;
    }();
    return table;
}

}  // namespace

std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    bool wordStart = true;
    size_t end = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The character after a backslash is skipped, so \" does not end the quotes and a #
            // behind it stays text.
            if (c == '\\' && i + 1 < line.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' && wordStart) {
            end = i;
            break;
        }
        wordStart = !quoted && IsBlank(c);
    }
    line = line.substr(0, end);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    return line;
}

bool SplitWords(std::string_view line, Words& out, std::string& error) {
    // A line that is blank or all comment succeeds with no words.
    out.clear();
    line = StripComment(line);
    size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word.text += line[++i];
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word.text += line[i];
                }
            }
            if (!closed) {
                error = "a quote left open";
                return false;
            }
            if (i < line.size() && !IsBlank(line[i])) {
                error = "a blank must follow the closing quote";
                return false;
            }
        } else {
            while (i < line.size() && !IsBlank(line[i])) word.text += line[i++];
        }
        out.push_back(std::move(word));
    }
    return true;
}

const std::deque<LineHandler>& LineHandlers() {
    return Table();
}

const LineHandler* FindLineHandler(const Words& words) {
    if (words.empty() || words[0].quoted) return nullptr;
    const LineHandler* single = nullptr;
    for (const LineHandler& handler : Table()) {
        if (words.size() >= 2 && !words[1].quoted &&
            handler.keyword == words[0].text + " " + words[1].text)
            return &handler;
        // Kept only as a fallback: a two-word match further down the table still wins.
        if (!single && handler.keyword == words[0].text) single = &handler;
    }
    return single;
}

bool PrepareLine(const Words& words, PreparedLine& out, std::string& error) {
    const LineHandler* handler = FindLineHandler(words);
    if (!handler) {
        // "expect colour ...": name the forms that line family has.
        std::string forms;
        if (!words.empty())
            for (const LineHandler& h : Table())
                if (h.keyword.rfind(words[0].text + " ", 0) == 0)
                    forms += (forms.empty() ? "" : ", ") + h.keyword;
        error = forms.empty() ? "unknown line"
                              : "unknown line; the \"" + words[0].text + "\" lines are " + forms;
        return false;
    }
    // A two-word keyword can only have matched a line of at least two words, so begin() + 2 stays
    // within it.
    const size_t keywordWords = handler->keyword.find(' ') == std::string::npos ? 1 : 2;
    const Words args(words.begin() + static_cast<std::ptrdiff_t>(keywordWords), words.end());
    // Set before the remaining words are read, so `out` is ready for use only when true comes
    // back.
    out.handler = handler;
    if (handler->parse(args, out.action, error)) return true;
    error += " (usage: " + handler->usage + ")";
    return false;
}

}  // namespace mobtown
