/*
 * Turns the JSON text of the ad network's settings into an AdsConfig, or into an empty optional
 * and an error text. Loading a file hands its text to the parser, which starts from a default
 * AdsConfig and overwrites just the keys it meets, so an empty object gives the defaults. Parsing
 * stops at the first bad key and drops the half-filled config. The section readers report a bare
 * problem, and the parser puts the shown name in front.
 */
#include "platform/services/ad_network_config.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/scene/scene_file.h"

namespace mobtown {

namespace {
// Indexed by the value of AdFormat, so the order must follow the enumerators: Rewarded is 2 and
// gives "rewarded". ParseAdFormat casts the index back, so it relies on the same order.
constexpr std::array<std::string_view, kAdFormatCount> kFormatNames = {
    "interstitial", "app_open", "rewarded", "rewarded_interstitial", "banner"};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Formats that are not listed keep the value already in config; {"banner": false} changes just
// fill[4].
bool ReadFill(const Json& fill, AdsConfig& config, std::string& error) {
    if (!fill.is_object()) {
        error = "\"fill\" must be an object of format -> true/false";
        return false;
    }
    for (const auto& [name, value] : fill.items()) {
        const std::optional<AdFormat> format = ParseAdFormat(name);
        if (!format) {
            error = "\"fill\": unknown format \"" + name + "\"";
            return false;
        }
        if (!value.is_boolean()) {
            error = "\"fill\": \"" + name + "\" must be true or false";
            return false;
        }
        config.fill[static_cast<std::size_t>(*format)] = value.get<bool>();
    }
    return true;
}

bool ReadReward(const Json& reward, AdsConfig& config, std::string& error) {
    if (!reward.is_object()) {
        error = "\"reward\" must be an object with \"type\" and \"amount\"";
        return false;
    }
    for (const auto& [key, value] : reward.items()) {
        // Valid values are matched first, so the later branches for the same keys are reached only
        // by a value of the wrong kind or range. An unsigned number above the int64 range turns
        // negative in get and fails the >= 0 test; 10.0 is not an integer and is refused too.
        if (key == "type" && value.is_string()) {
            config.reward.type = value.get<std::string>();
        } else if (key == "amount" && value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
                   value.get<std::int64_t>() <= INT32_MAX) {
            config.reward.amount = value.get<int>();
        } else if (key == "type") {
            error = "\"reward\": \"type\" must be a text";
            return false;
        } else if (key == "amount") {
            error = "\"reward\": \"amount\" must be a whole number from 0 to 2147483647";
            return false;
        } else {
            error = "\"reward\": unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}
}  // namespace

std::string_view AdFormatName(AdFormat format) {
    return kFormatNames[static_cast<std::size_t>(format)];
}

std::optional<AdFormat> ParseAdFormat(std::string_view name) {
    for (std::size_t i = 0; i < kFormatNames.size(); ++i)
        if (kFormatNames[i] == name) return static_cast<AdFormat>(i);
    return std::nullopt;
}

std::optional<AdsConfig> ParseAdsConfig(std::string_view text, std::string& error,
                                        const std::string& shownName) {
    Json document;
    std::vector<std::string> errors;
    // The strict reader: a key given twice or a number beyond the double range is an
    // error of the file, never an exception.
    if (!ParseJson(std::string(text), shownName, document, errors)) {
        error = Joined(errors);
        return std::nullopt;
    }
    auto refuse = [&](const std::string& problem) {
        // The problem may refer to error itself; the new text is complete before it is assigned.
        error = Printable(shownName + ": " + problem);
        return std::nullopt;
    };
    if (!document.is_object()) return refuse("the ad network configuration must be a JSON object");
    AdsConfig config;
    for (const auto& [key, value] : document.items()) {
        if (key == "fill") {
            if (!ReadFill(value, config, error)) return refuse(error);
        } else if (key == "latency") {
            // A value that is not a number becomes -1 and so fails the range test below with the
            // same message.
            const double seconds = value.is_number() ? value.get<double>() : -1;
            if (!(seconds >= 0 && seconds <= kMaxAdLatencySeconds))
                return refuse("\"latency\" must be a number of seconds from 0 to " +
                              std::to_string(static_cast<int>(kMaxAdLatencySeconds)));
            config.latency = seconds;
        } else if (key == "reward") {
            if (!ReadReward(value, config, error)) return refuse(error);
        } else {
            return refuse("unknown key \"" + key + "\"");
        }
    }
    return config;
}

std::optional<AdsConfig> LoadAdsConfig(const std::string& path, std::string& error) {
    std::string text;
    std::vector<std::string> errors;
    if (!ReadTextFile(path, path, text, errors, kMaxAdsConfigBytes)) {
        error = Joined(errors);
        return std::nullopt;
    }
    return ParseAdsConfig(text, error, path);
}

}  // namespace mobtown
