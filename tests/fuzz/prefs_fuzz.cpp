// The save store starting on a folder whose prefs.json and prefs.json.bak hold these
// bytes. Whatever they hold, the start never fails; what it restored is sound, so the
// start after it reads the same store without a word of damage; and the store goes on
// saving.
//
// Input: prefs.json, then optionally the line "=== prefs.json.bak ===" and the backup. A
// prefs.json part that reads "(missing)" is no file at all.
#include <filesystem>

#include "fuzz_support.h"
#include "platform/device/run_state.h"

using namespace mobtown;

namespace {

constexpr std::string_view kSeparator = "\n=== prefs.json.bak ===\n";

bool AnyError(const Log& log) {
    for (const LogLine& line : log.Lines())
        if (line.error) return true;
    return false;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "(none)";
    std::string text(std::filesystem::file_size(path, ec), '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "(unreadable)";
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::ScratchFolder();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) fs::remove_all(entry);
    const std::string_view input = fuzz::Text(data, size);
    const size_t split = input.find(kSeparator);
    const std::string_view main = input.substr(0, split);
    if (main != "(missing)") fuzz::WriteFile((dir / "prefs.json").string(), main);
    if (split != std::string_view::npos)
        fuzz::WriteFile((dir / "prefs.json.bak").string(), input.substr(split + kSeparator.size()));

    RunState run;
    run.prefs.Open(dir.string());
    const std::string restored = ReadAll(dir / "prefs.json");
    run.prefs.Discard();

    run.log.Clear();
    run.prefs.Open(dir.string());
    fuzz::Require(!AnyError(run.log), "the second start finds damage in what the first restored");
    fuzz::Require(ReadAll(dir / "prefs.json") == restored, "the second start rewrote the store");
    run.prefs.SetInt("FuzzProbe", 1);
    fuzz::Require(run.prefs.Save(), "a restored store cannot be saved");
    run.prefs.Discard();
    run.prefs.Open(dir.string());
    fuzz::Require(run.prefs.GetInt("FuzzProbe", 0) == 1, "a saved value is lost");
    run.prefs.Discard();
    run.log.Clear();
    return 0;
}
