#pragma once
// Reads registry record documents: a JSON object whose "Items" member is an
// array of records. The JSON library stays inside json_helper.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/fighter_data.h"

namespace vk {

// The shape every record document has.
template <class T>
struct Wrapper {
    std::vector<T> Items;
};

class JsonHelper {
public:
    // The records of a document, or nothing (and why in `error`) when the
    // text is not one: not JSON, a bare array, no "Items" array, an element
    // that is not an object, or a member of the wrong type. Members not
    // known are ignored; missing ones keep their defaults.
    template <class T>
    static std::optional<std::vector<T>> getJsonArray(std::string_view json, std::string& error);
};

template <>
std::optional<std::vector<FighterData>> JsonHelper::getJsonArray<FighterData>(std::string_view json, std::string& error);

}  // namespace vk
