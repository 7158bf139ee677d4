/*
 * Work needed once per process sits in function-local statics, so a target can ask for it on every
 * input and pays only the first time. Writing and checking report failure on stderr and abort,
 * leaving callers no error to handle.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/game_types.h"

namespace mobtown::fuzz {

void StartAsTheGame() {
    static const bool started = [] {
        RegisterGameTypes();
        return true;
    }();
    (void)started;
}

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "mobtown-fuzz-XXXXXX").string();
        // mkdtemp fills in the six X characters in place, so `pattern` holds the real folder name
        // afterwards.
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    // Truncating keeps the tail of a longer earlier input out of this one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

void Require(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace mobtown::fuzz
