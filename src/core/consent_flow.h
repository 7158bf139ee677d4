#pragma once
// The user-consent step of the boot flow: when its scene starts it asks the ad network's
// consent service for the user's status (the user is not flagged as under the age of
// consent) and, when that succeeds, shows the consent form if the service requires one.
// Nothing in the game waits for this step or reads its outcome: ads load regardless.
#include <optional>

#include "platform/core/object.h"
#include "platform/services/consent.h"

namespace mobtown {

class ConsentFlow : public Script {
    MOBTOWN_COMPONENT(ConsentFlow, Script)
  public:
    void Start() override;

  private:
    static void OnConsentInfoUpdated(const std::optional<FormError>& error);
    static void OnConsentFormDone(const std::optional<FormError>& error);
};

}  // namespace mobtown
