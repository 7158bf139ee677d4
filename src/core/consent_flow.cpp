/*
 * Runs the consent steps as a chain of callbacks: Start asks the service for an update, a good
 * update asks it for the form, and the form's end is logged. A failed update is logged and ends
 * the chain there.
 */
#include "core/consent_flow.h"

#include <string>

#include "platform/core/describe.h"
#include "platform/core/log.h"
#include "platform/services/run_services.h"

namespace mobtown {

MOBTOWN_TYPE(ConsentFlow)

void ConsentFlow::Describe(Describer<ConsentFlow>&) {}

namespace {
std::string ErrorText(const FormError& error) {
    return std::to_string(error.errorCode) + ": " + error.message;
}
}  // namespace

void ConsentFlow::Start() {
    ConsentService* consent = RunServices::consent();
    // With no consent service the flow ends here, without a callback or a log line.
    if (!consent) return;
    ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    consent->Update(parameters, &ConsentFlow::OnConsentInfoUpdated);
}

void ConsentFlow::OnConsentInfoUpdated(const std::optional<FormError>& error) {
    if (error) {
        LogRunningError("Consent information update failed: " + ErrorText(*error));
        return;
    }
    // The service and its callbacks belong to the run, not to this scene's object.
    if (ConsentService* consent = RunServices::consent())
        consent->LoadAndShowConsentFormIfRequired(&ConsentFlow::OnConsentFormDone);
}

void ConsentFlow::OnConsentFormDone(const std::optional<FormError>& error) {
    // An error does not return early, so the info line follows it too.
    if (error) LogRunningError("Consent form failed: " + ErrorText(*error));
    LogRunningInfo("Consent form Required");
}

}  // namespace mobtown
