// config/ads.json: refused with a reason, or read into values within their bounds.
#include "fuzz_support.h"
#include "platform/services/ad_network_config.h"

using namespace mobtown;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    // Input bytes have two accepted outcomes, a reason or bounded values. Require aborts
    // otherwise, which the fuzzer reports as a crash on this input.
    const std::optional<AdsConfig> config = ParseAdsConfig(fuzz::Text(data, size), error);
    if (!config) {
        fuzz::Require(!error.empty(), "a refused configuration says why");
        return 0;
    }
    // Both ends are inclusive: zero and kMaxAdLatencySeconds itself pass.
    fuzz::Require(config->latency >= 0 && config->latency <= kMaxAdLatencySeconds,
                  "latency within its bounds");
    fuzz::Require(config->reward.amount >= 0, "a reward amount is never negative");
    return 0;
}
