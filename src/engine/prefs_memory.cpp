#include "platform/prefs.h"

namespace vk {

int32_t MemoryPreferenceStore::getInt(std::string_view key, int32_t def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

float MemoryPreferenceStore::getFloat(std::string_view key, float def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string MemoryPreferenceStore::getString(std::string_view key, std::string_view def) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

void MemoryPreferenceStore::setInt(std::string_view key, int32_t value) { values_.insert_or_assign(std::string(key), value); }
void MemoryPreferenceStore::setFloat(std::string_view key, float value) { values_.insert_or_assign(std::string(key), value); }
void MemoryPreferenceStore::setString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
}

}  // namespace vk
