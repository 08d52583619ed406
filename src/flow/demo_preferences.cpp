#include "flow/demo_preferences.h"

namespace vk {

// A key written here is read from here, under the type it was written as
// (another type gives the default, as the stores do); any other key is the
// player's.
int32_t DemoPreferenceStore::getInt(std::string_view key, int32_t def) {
    if (auto it = written_.find(key); it != written_.end()) {
        const auto* v = std::get_if<int32_t>(&it->second);
        return v ? *v : def;
    }
    return player_ ? player_->getInt(key, def) : def;
}

float DemoPreferenceStore::getFloat(std::string_view key, float def) {
    if (auto it = written_.find(key); it != written_.end()) {
        const auto* v = std::get_if<float>(&it->second);
        return v ? *v : def;
    }
    return player_ ? player_->getFloat(key, def) : def;
}

std::string DemoPreferenceStore::getString(std::string_view key, std::string_view def) {
    if (auto it = written_.find(key); it != written_.end()) {
        const auto* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string(def);
    }
    return player_ ? player_->getString(key, def) : std::string(def);
}

void DemoPreferenceStore::setInt(std::string_view key, int32_t value) {
    written_.insert_or_assign(std::string(key), value);
    ++writes_;
}

void DemoPreferenceStore::setFloat(std::string_view key, float value) {
    written_.insert_or_assign(std::string(key), value);
    ++writes_;
}

void DemoPreferenceStore::setString(std::string_view key, std::string_view value) {
    written_.insert_or_assign(std::string(key), std::string(value));
    ++writes_;
}

}  // namespace vk
