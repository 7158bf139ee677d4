// The remote configuration document, read as the client reads a file source: the fetch
// always completes on the game thread, and succeeds only with an object of booleans, each
// of which the client then answers.
#include <nlohmann/json.hpp>
#include <optional>

#include "fuzz_support.h"
#include "platform/core/main_thread.h"
#include "platform/services/remote_config.h"

using namespace mobtown;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    fuzz::WriteFile(fuzz::ScratchFolder() + "/remote_config.json", text);
    RemoteConfigSettings settings;
    settings.root = fuzz::ScratchFolder();
    settings.source = "remote_config.json";
    settings.clock = [] { return std::string("01/01/2026 12:00:00"); };
    MainThreadQueue mainThread;
    RemoteConfigClient client(mainThread, settings);
    std::optional<RemoteConfigFetchResult> result;
    client.Fetch([&](const RemoteConfigFetchResult& r) { result = r; });
    mainThread.Drain();
    fuzz::Require(result.has_value(), "a file fetch completes at the next drain");
    if (result->status != LastFetchStatus::Success) {
        fuzz::Require(!result->error.empty(), "a failed fetch says why");
        return 0;
    }
    bool activated = false;
    client.Activate([&](bool) { activated = true; });
    mainThread.Drain();
    fuzz::Require(activated, "activation completes at the next drain");
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    fuzz::Require(document.is_object(), "a fetched configuration is an object");
    for (const auto& [key, value] : document.items())
        fuzz::Require(value.is_boolean() && client.GetBool(key) == value.get<bool>(),
                      "switch \"" + key + "\" reads as the document has it");
    return 0;
}
