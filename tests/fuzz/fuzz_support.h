#pragma once
// What the fuzz targets share: the game's types registered once, and a folder of this
// process's own in memory (/dev/shm when there is one) for the files a target writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mobtown::fuzz {

// Registers every type and grant, as the game does at start.
void StartAsTheGame();
// A folder of this process, made once, emptied by nobody but the caller.
const std::string& ScratchFolder();
// Writes `bytes` to `path` whole; aborts when it cannot, so a full disk is not a finding.
void WriteFile(const std::string& path, std::string_view bytes);
// A check that must hold for every input: prints what failed and aborts, which libFuzzer
// reports as a crash with the input that caused it.
void Require(bool holds, const std::string& what);

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace mobtown::fuzz
