#pragma once
// The service clients of the application run in progress. The application creates them
// for each run and publishes them here; controllers reach them through these accessors
// (null outside a run, e.g. in a unit test that sets up no services).

namespace mobtown {

class RemoteConfigClient;
class AdNetwork;
class ConsentService;

struct RunServices {
    static RemoteConfigClient* remoteConfig();
    static AdNetwork* ads();
    static ConsentService* consent();
    static void Set(RemoteConfigClient* remoteConfig, AdNetwork* ads, ConsentService* consent);
};

}  // namespace mobtown
