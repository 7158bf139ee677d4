#pragma once
// The service clients of one application run. The application owns them for its run and
// hands them to its engine; controllers reach the current run's clients through these
// accessors (null outside a run, e.g. in a unit test that sets up no services).

namespace mobtown {

class RemoteConfigClient;
class AdNetwork;
class ConsentService;

struct RunServices {
    RemoteConfigClient* remoteConfigClient = nullptr;
    AdNetwork* adNetwork = nullptr;
    ConsentService* consentService = nullptr;

    static RemoteConfigClient* remoteConfig();
    static AdNetwork* ads();
    static ConsentService* consent();
    // Gives the current engine its run's clients; without an engine there is no run to
    // give them to.
    static void Set(RemoteConfigClient* remoteConfig, AdNetwork* ads, ConsentService* consent);
};

}  // namespace mobtown
