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
    // Whether a value is stored under `key`, of any type (a read of another
    // type still gives its default).
    virtual bool has(std::string_view key) const = 0;
    virtual int32_t getInt(std::string_view key, int32_t def = 0) = 0;
    virtual float getFloat(std::string_view key, float def = 0.f) = 0;
    virtual std::string getString(std::string_view key, std::string_view def = {}) = 0;
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
};

// The typed values a store holds, by key: what every store reads from
// memory. A read of a key held under another type gives the default.
class PreferenceValues {
public:
    using Value = std::variant<int32_t, float, std::string>;

    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
    int32_t getInt(std::string_view key, int32_t def) const;
    float getFloat(std::string_view key, float def) const;
    std::string getString(std::string_view key, std::string_view def) const;
    // Stores `value` under `key`, replacing a value of any type; returns the
    // key as held.
    const std::string& set(std::string_view key, Value value);
    const Value& at(std::string_view key) const;  // the key must be held

private:
    template <class T>
    const T* find(std::string_view key) const;
    std::map<std::string, Value, std::less<>> values_;
};

// In-memory store for tests and for running on when no file can be used.
class MemoryPreferenceStore : public PreferenceStore {
public:
    bool has(std::string_view key) const override { return values_.has(key); }
    int32_t getInt(std::string_view key, int32_t def = 0) override { return values_.getInt(key, def); }
    float getFloat(std::string_view key, float def = 0.f) override { return values_.getFloat(key, def); }
    std::string getString(std::string_view key, std::string_view def = {}) override {
        return values_.getString(key, def);
    }
    void setInt(std::string_view key, int32_t value) override { values_.set(key, value); }
    void setFloat(std::string_view key, float value) override { values_.set(key, value); }
    void setString(std::string_view key, std::string_view value) override { values_.set(key, std::string(value)); }

private:
    PreferenceValues values_;
};

}  // namespace vk
