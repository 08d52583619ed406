#pragma once
// The preference store: 32-bit ints, 32-bit floats and texts by
// case-sensitive key, each read with a default. Every write is durable at
// once; nothing is ever deleted.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace vk {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual int32_t getInt(std::string_view key, int32_t def = 0) = 0;
    virtual float getFloat(std::string_view key, float def = 0.f) = 0;
    virtual std::string getString(std::string_view key, std::string_view def = {}) = 0;
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
};

// In-memory store for tests and for running on when no file can be used.
// A read of a key stored under another type gives the default, as the file
// store does.
class MemoryPreferenceStore : public PreferenceStore {
public:
    int32_t getInt(std::string_view key, int32_t def = 0) override;
    float getFloat(std::string_view key, float def = 0.f) override;
    std::string getString(std::string_view key, std::string_view def = {}) override;
    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

private:
    using Value = std::variant<int32_t, float, std::string>;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace vk
