/*
 * The text is parsed whole, its outer shape is checked, then each record is read member by member
 * into a FighterData. The readers share one contract: true with the target untouched for a missing
 * or null member, false with a reason for a bad one. One bad record rejects the whole document, so
 * a caller gets either all the records or none.
 */
#include "online/json_helper.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vk {

namespace {

using nlohmann::json;

// Null counts as missing: the registry's database may hold empty columns.
bool readString(const json& o, const char* key, std::string& out, std::string& error) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool readInt(const json& o, const char* key, int& out, std::string& error) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    if (it->is_number_integer()) {
        // Signed or unsigned, it must fit.
        if (it->is_number_unsigned()) {
            // The parser stores non-negative integers as unsigned, so 3000000000 is refused here
            // while -5 takes the signed branch.
            const auto v = it->get<uint64_t>();
            if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
                out = static_cast<int>(v);
                return true;
            }
        } else {
            const auto v = it->get<int64_t>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                out = static_cast<int>(v);
                return true;
            }
        }
        error = std::string("\"") + key + "\" is out of range";
        return false;
    }
    // 5.0 is a whole number written by a lax encoder; 5.5 is not.
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // The range is tested before the cast because converting a double that int cannot hold is
        // undefined. A value such as 3e9 therefore falls through to the "not a whole number"
        // error.
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(d);
            return true;
        }
    }
    error = std::string("\"") + key + "\" is not a whole number";
    return false;
}

bool readFloat(const json& o, const char* key, float& out, std::string& error) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_number()) {
        error = std::string("\"") + key + "\" is not a number";
        return false;
    }
    const double d = it->get<double>();
    // Checked as a double, before narrowing: 1e39 is a valid double but too large for a float.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        error = std::string("\"") + key + "\" is out of range";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// The chain stops at the first bad member, so the error names that one and the fighter may be left
// partly filled.
bool readFighter(const json& o, FighterData& f, std::string& error) {
    return readString(o, "alias", f.alias, error) && readString(o, "player_name", f.player_name, error) &&
           readString(o, "fighter_name", f.fighter_name, error) && readInt(o, "power", f.power, error) &&
           readInt(o, "strength", f.strength, error) && readFloat(o, "speed", f.speed, error) &&
           readInt(o, "level", f.level, error) && readInt(o, "fighternumber", f.fighternumber, error) &&
           readInt(o, "powercount", f.powercount, error) && readInt(o, "win", f.win, error) &&
           readInt(o, "loss", f.loss, error);
}

}  // namespace

template <>
std::optional<std::vector<FighterData>> JsonHelper::getJsonArray<FighterData>(std::string_view text, std::string& error) {
    // With exceptions off, malformed text yields a discarded value, tested next, instead of a
    // throw.
    json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        error = "the reply is not JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "the reply is not a record document (an object with \"Items\")";
        return std::nullopt;
    }
    auto items = doc.find("Items");
    if (items == doc.end() || !items->is_array()) {
        error = "the reply has no \"Items\" array";
        return std::nullopt;
    }
    Wrapper<FighterData> w;
    w.Items.reserve(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
        const json& e = (*items)[i];
        FighterData f;
        std::string why;
        // The reason stays empty only when the element is not an object, since readFighter is then
        // skipped. Positions count from 0: a text as the second record's level gives record 1 of
        // "Items": "level" is not a whole number.
        if (!e.is_object() || !readFighter(e, f, why)) {
            error = "record " + std::to_string(i) + " of \"Items\": " + (why.empty() ? "not an object" : why);
            return std::nullopt;
        }
        w.Items.push_back(std::move(f));
    }
    // A member is not moved implicitly on return, so without the move the vector would be copied.
    // An empty array gives an empty list, not a failure.
    return std::move(w.Items);
}

}  // namespace vk
