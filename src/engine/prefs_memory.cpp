/*
 * Typed reads and writes over an in-memory map of variant values; a getter falls back to the
 * caller's default both when the key is absent and when the stored value has another type.
 */
#include "platform/prefs.h"

#include <stdexcept>

namespace vk {

template <class T>
const T* PreferenceValues::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

int32_t PreferenceValues::getInt(std::string_view key, int32_t def) const {
    const int32_t* v = find<int32_t>(key);
    return v ? *v : def;
}

float PreferenceValues::getFloat(std::string_view key, float def) const {
    const float* v = find<float>(key);
    return v ? *v : def;
}

std::string PreferenceValues::getString(std::string_view key, std::string_view def) const {
    const std::string* v = find<std::string>(key);
    return v ? *v : std::string(def);
}

// Returns the key as stored in the map, not the argument. An existing key keeps its string and
// only the value is replaced, even by one of another type.
const std::string& PreferenceValues::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) return values_.emplace(std::string(key), std::move(value)).first->first;
    it->second = std::move(value);
    return it->first;
}

const PreferenceValues::Value& PreferenceValues::at(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) throw std::out_of_range("no preference value \"" + std::string(key) + "\"");
    return it->second;
}

}  // namespace vk
