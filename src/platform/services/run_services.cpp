#include "platform/services/run_services.h"

namespace mobtown {
namespace {
RemoteConfigClient* g_remoteConfig = nullptr;
AdNetwork* g_ads = nullptr;
ConsentService* g_consent = nullptr;
}  // namespace

RemoteConfigClient* RunServices::remoteConfig() {
    return g_remoteConfig;
}
AdNetwork* RunServices::ads() {
    return g_ads;
}
ConsentService* RunServices::consent() {
    return g_consent;
}

void RunServices::Set(RemoteConfigClient* remoteConfig, AdNetwork* ads, ConsentService* consent) {
    g_remoteConfig = remoteConfig;
    g_ads = ads;
    g_consent = consent;
}

}  // namespace mobtown
