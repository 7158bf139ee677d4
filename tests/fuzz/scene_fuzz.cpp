// Scene and template files as the loader reads them: parsed, then built unattached the way
// `mobtown validate` builds them, so every field of every component type meets the bytes.
#include "fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"

using namespace mobtown;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartAsTheGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine engine{EngineSettings{MOBTOWN_ROOT}};
    const std::string text(fuzz::Text(data, size));
    for (FileKind kind : {FileKind::Scene, FileKind::Template}) {
        const ParseResult parsed = ParseText(text, "fuzz.json", kind);
        fuzz::Require(parsed.blueprint || !parsed.errors.empty(), "a refused file says why");
        if (parsed.blueprint) engine.Build(*parsed.blueprint, nullptr, /*activate=*/false);
    }
    engine.log().Clear();
    return 0;
}
