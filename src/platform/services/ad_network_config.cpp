#include "platform/services/ad_network_config.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace mobtown {

namespace {
constexpr std::array<std::string_view, kAdFormatCount> kFormatNames = {
    "interstitial", "app_open", "rewarded", "rewarded_interstitial", "banner"};

using Json = nlohmann::json;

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
        if (key == "type" && value.is_string()) {
            config.reward.type = value.get<std::string>();
        } else if (key == "amount" && value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
                   value.get<std::int64_t>() <= INT32_MAX) {
            config.reward.amount = value.get<int>();
        } else if (key == "type") {
            error = "\"reward\": \"type\" must be a text";
            return false;
        } else if (key == "amount") {
            error = "\"reward\": \"amount\" must be a whole number >= 0";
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

std::optional<AdsConfig> ParseAdsConfig(std::string_view text, std::string& error) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = std::string("malformed JSON: ") + e.what();
        return std::nullopt;
    }
    if (!document.is_object()) {
        error = "the ad network configuration must be a JSON object";
        return std::nullopt;
    }
    AdsConfig config;
    for (const auto& [key, value] : document.items()) {
        if (key == "fill") {
            if (!ReadFill(value, config, error)) return std::nullopt;
        } else if (key == "latency") {
            if (!value.is_number() || !std::isfinite(value.get<double>()) ||
                value.get<double>() < 0) {
                error = "\"latency\" must be a number of seconds >= 0";
                return std::nullopt;
            }
            config.latency = value.get<double>();
        } else if (key == "reward") {
            if (!ReadReward(value, config, error)) return std::nullopt;
        } else {
            error = "unknown key \"" + key + "\"";
            return std::nullopt;
        }
    }
    return config;
}

std::optional<AdsConfig> LoadAdsConfig(const std::string& path, std::string& error) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, ec) || !in) {
        error = path + ": cannot read the file";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<AdsConfig> config = ParseAdsConfig(text.str(), error);
    if (!config) error = path + ": " + error;
    return config;
}

}  // namespace mobtown
