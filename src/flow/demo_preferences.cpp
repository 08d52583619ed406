#include "flow/demo_preferences.h"

namespace vk {

// A key written here is read from here, under the type it was written as
// (another type gives the default, as the stores do); any other key is the
// player's.
bool DemoPreferenceStore::has(std::string_view key) const {
    return written_.has(key) || (player_ && player_->has(key));
}

int32_t DemoPreferenceStore::getInt(std::string_view key, int32_t def) {
    if (written_.has(key)) return written_.getInt(key, def);
    return player_ ? player_->getInt(key, def) : def;
}

float DemoPreferenceStore::getFloat(std::string_view key, float def) {
    if (written_.has(key)) return written_.getFloat(key, def);
    return player_ ? player_->getFloat(key, def) : def;
}

std::string DemoPreferenceStore::getString(std::string_view key, std::string_view def) {
    if (written_.has(key)) return written_.getString(key, def);
    return player_ ? player_->getString(key, def) : std::string(def);
}

void DemoPreferenceStore::setInt(std::string_view key, int32_t value) {
    written_.set(key, value);
    ++writes_;
}

void DemoPreferenceStore::setFloat(std::string_view key, float value) {
    written_.set(key, value);
    ++writes_;
}

void DemoPreferenceStore::setString(std::string_view key, std::string_view value) {
    written_.set(key, std::string(value));
    ++writes_;
}

}  // namespace vk
