#pragma once
// How the simulated ad network behaves: which formats fill, how long a load takes and
// what a rewarded ad grants. Read from config/ads.json, shaped like this (every key is
// optional and takes the value shown; any other key is an error):
//
//   {
//     "fill": { "interstitial": true, "app_open": true, "rewarded": true,
//               "rewarded_interstitial": true, "banner": true },
//     "latency": 0.5,                             seconds a load takes, 0 to 3600
//     "reward": { "type": "coins", "amount": 10 } what a watched rewarded ad grants
//   }
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mobtown {

enum class AdFormat { Interstitial, AppOpen, Rewarded, RewardedInterstitial, Banner };
inline constexpr std::size_t kAdFormatCount = 5;
// "interstitial", "app_open", "rewarded", "rewarded_interstitial", "banner".
std::string_view AdFormatName(AdFormat format);
std::optional<AdFormat> ParseAdFormat(std::string_view name);

struct AdReward {
    std::string type;
    int amount = 0;
};

struct AdsConfig {
    std::array<bool, kAdFormatCount> fill{true, true, true, true, true};  // by AdFormat
    double latency = 0.5;
    AdReward reward{"coins", 10};

    bool Fills(AdFormat format) const { return fill[static_cast<std::size_t>(format)]; }
};

// Bounds of the file and its values; a load takes as long as a scenario's `ads latency`
// may make it.
inline constexpr std::size_t kMaxAdsConfigBytes = std::size_t{1} << 20;
inline constexpr double kMaxAdLatencySeconds = 3600;

// Empty with the reason in `error` when the text is not a valid configuration; the
// reason starts with `shownName`.
std::optional<AdsConfig> ParseAdsConfig(std::string_view text, std::string& error,
                                        const std::string& shownName = "ads.json");
// The same for a file; the error names the file.
std::optional<AdsConfig> LoadAdsConfig(const std::string& path, std::string& error);

}  // namespace mobtown
