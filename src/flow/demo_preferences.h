#pragma once
// The store the attract demo plays on: it reads through to the player's
// store (the demo looks and sounds as the player set the game up) and keeps
// every write to itself, so a demo fight leaves no ladder step, record,
// counter or setting behind.
#include <memory>
#include <string>

#include "platform/prefs.h"

namespace vk {

class DemoPreferenceStore : public PreferenceStore {
public:
    explicit DemoPreferenceStore(std::unique_ptr<PreferenceStore> player) : player_(std::move(player)) {}
    bool has(std::string_view key) const override;
    int32_t getInt(std::string_view key, int32_t def = 0) override;
    float getFloat(std::string_view key, float def = 0.f) override;
    std::string getString(std::string_view key, std::string_view def = {}) override;
    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    // The player's store, untouched; this one is empty afterwards.
    std::unique_ptr<PreferenceStore> release() { return std::move(player_); }
    int writes() const { return writes_; }

private:
    std::unique_ptr<PreferenceStore> player_;
    PreferenceValues written_;
    int writes_ = 0;
};

}  // namespace vk
