/*
 * Looks the clients up in the current engine on every call instead of keeping them here, so the
 * accessors follow whichever engine is current and give null without one.
 */
#include "platform/services/run_services.h"

#include "platform/core/engine.h"

namespace mobtown {
namespace {
const RunServices* CurrentRun() {
    const Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->runServices() : nullptr;
}
}  // namespace

RemoteConfigClient* RunServices::remoteConfig() {
    const RunServices* run = CurrentRun();
    return run ? run->remoteConfigClient : nullptr;
}
AdNetwork* RunServices::ads() {
    const RunServices* run = CurrentRun();
    return run ? run->adNetwork : nullptr;
}
ConsentService* RunServices::consent() {
    const RunServices* run = CurrentRun();
    return run ? run->consentService : nullptr;
}

// Overwrites the three pointers together: a null argument clears that client instead of keeping
// the earlier one.
void RunServices::Set(RemoteConfigClient* remoteConfig, AdNetwork* ads, ConsentService* consent) {
    if (Engine* engine = Engine::CurrentOrNull())
        engine->runServices() = RunServices{remoteConfig, ads, consent};
}

}  // namespace mobtown
