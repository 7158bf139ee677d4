/*
 * Answers consent requests from a small state machine held in a shared State. Update and
 * LoadAndShowConsentFormIfRequired only post a step; the status changes when the queue is drained,
 * just before the callback runs. An Update has to complete before the form can be shown, because
 * the status starts as Unknown. The setters and getters act on the State directly.
 */
#include "platform/services/consent.h"

#include "platform/core/main_thread.h"

namespace mobtown {

// The service owns this through a shared_ptr and posted steps hold it weakly. The queue is a plain
// reference and must outlive the service.
struct ConsentService::State {
    explicit State(MainThreadQueue& queue) : mainThread(queue) {}
    MainThreadQueue& mainThread;
    bool required = false;
    bool offline = false;
    ConsentStatus status = ConsentStatus::Unknown;
};

namespace {
const FormError kNetworkError{2, "Error making request: network unavailable."};

// Runs `step` on the game thread, then the callback with its outcome, unless the service
// is gone by then.
template <class State, class Step>
void Complete(const std::shared_ptr<State>& state, ConsentCallback done, Step step) {
    state->mainThread.Post([weak = std::weak_ptr<State>(state), done = std::move(done), step] {
        std::shared_ptr<State> alive = weak.lock();
        if (!alive) return;
        // The step reads the state as it is now, so SetOffline called after the request but before
        // the drain still counts.
        const std::optional<FormError> error = step(*alive);
        if (done) done(error);
    });
}
}  // namespace

ConsentService::ConsentService(MainThreadQueue& mainThread)
    : state_(std::make_shared<State>(mainThread)) {}

ConsentService::~ConsentService() = default;

void ConsentService::Update(const ConsentRequestParameters& parameters, ConsentCallback done) {
    // Copied out because the caller's parameters may be gone when the step runs.
    const bool underAge = parameters.tagForUnderAgeOfConsent;
    Complete(state_, std::move(done), [underAge](State& state) -> std::optional<FormError> {
        if (state.offline) return kNetworkError;
        if (underAge)
            state.status = ConsentStatus::NotRequired;
        else
            state.status = state.required ? ConsentStatus::Required : ConsentStatus::Obtained;
        return std::nullopt;
    });
}

ConsentStatus ConsentService::consentStatus() const {
    return state_->status;
}

bool ConsentService::CanRequestAds() const {
    return state_->status == ConsentStatus::Obtained ||
           state_->status == ConsentStatus::NotRequired;
}

bool ConsentService::IsConsentFormAvailable() const {
    return state_->status == ConsentStatus::Required;
}

void ConsentService::LoadAndShowConsentFormIfRequired(ConsentCallback done) {
    Complete(state_, std::move(done), [](State& state) -> std::optional<FormError> {
        // The order matters: offline fails only when a form is really due, and the status then
        // stays Required for another try.
        if (state.status == ConsentStatus::Unknown)
            return FormError{1, "Consent information has not been updated."};
        if (state.status != ConsentStatus::Required) return std::nullopt;
        if (state.offline) return kNetworkError;
        state.status = ConsentStatus::Obtained;
        // Without this the next Update would report Required again.
        state.required = false;
        return std::nullopt;
    });
}

void ConsentService::SetConsentRequired(bool required) {
    state_->required = required;
}

void ConsentService::SetOffline(bool offline) {
    state_->offline = offline;
}

}  // namespace mobtown
