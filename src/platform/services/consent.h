#pragma once
// The ad network's user-consent service, simulated: a user who has already consented
// unless the application says a consent form is still required. Completions reach the
// game thread through the run's MainThreadQueue.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mobtown {

class MainThreadQueue;

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

using ConsentCallback = std::function<void(const std::optional<FormError>& error)>;

class ConsentService {
  public:
    // Completions run where `mainThread` is drained: the game thread of its run.
    explicit ConsentService(MainThreadQueue& mainThread);
    ~ConsentService();
    ConsentService(const ConsentService&) = delete;
    ConsentService& operator=(const ConsentService&) = delete;

    // ---- what the game calls ----
    // Asks for the user's consent status; a user under the age of consent is never asked.
    void Update(const ConsentRequestParameters& parameters, ConsentCallback done);
    ConsentStatus consentStatus() const;
    bool CanRequestAds() const;
    bool IsConsentFormAvailable() const;
    // Shows the form when the status is Required; the simulated user consents.
    void LoadAndShowConsentFormIfRequired(ConsentCallback done);

    // ---- what the application sets ----
    // The user has not consented yet, so the next update reports Required.
    void SetConsentRequired(bool required);
    // No network: updates and forms fail.
    void SetOffline(bool offline);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace mobtown
