#include "engine/local_rating_prompt.h"

#include <algorithm>

#include "platform/content_file.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/player_file.h"
#include "platform/prefs.h"

namespace vk {

namespace {
constexpr std::string_view kIsAppRated = "isAppRated";
constexpr std::string_view kRemindRating = "remindRating";
}  // namespace

bool LocalRatingPrompt::wantsToAsk() const {
    PreferenceStore& p = engine_.prefs();
    if (p.getInt(kIsAppRated, 0) == 1) return false;
    // The larger value wins: with no reminder stored the first offer comes at start 3, and "later"
    // at start 3 stores 6.
    return openCount_ >= std::max(kFirstAsk, static_cast<int>(p.getInt(kRemindRating, 0)));
}

// True tells the caller to offer the feedback form. Out-of-range values are clamped first, so 0
// counts as 1 star.
bool LocalRatingPrompt::rate(int stars) {
    stars = std::clamp(stars, 1, 5);
    // Stored before the store page is tried, so a page that fails to open still counts as rated.
    engine_.prefs().setInt(kIsAppRated, 1);
    engine_.log().line("rating: " + std::to_string(stars) + " stars");
    if (stars >= 4) {
        if (!engine_.device().openUrl(storePage_)) engine_.log().line("rating: the store page cannot be opened");
        return false;
    }
    return true;
}

void LocalRatingPrompt::later() { engine_.prefs().setInt(kRemindRating, openCount_ + kRemindAfter); }

std::string LocalRatingPrompt::feedbackPath() const { return dataDir_.empty() ? std::string() : dataDir_ + "/feedback.txt"; }

bool LocalRatingPrompt::saveFeedback(std::string_view text) {
    // Typed text goes into a file of ours, never into a path or a command:
    // control characters are dropped so one message stays one entry.
    std::string clean;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) continue;
        clean.push_back(c);
        if (clean.size() >= kMaxFeedback) break;
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    if (clean.empty()) return false;
    if (dataDir_.empty()) {
        engine_.log().line("rating: no data folder to keep the feedback in");
        return false;
    }
    // The file is written whole (the old messages and this one) through a
    // temporary file: a pipe put in its place cannot hold the window, and a
    // crash mid-write cannot cut the old messages short.
    const std::string path = feedbackPath();
    const ContentFile old = readContentFile(path, kMaxFeedbackFile);
    std::string why;
    bool ok = old.ok() || old.status == ContentFileStatus::Missing;
    if (!ok) why = old.why;
    if (ok) ok = writePlayerFile(path, (old.ok() ? old.bytes : std::string()) + clean + "\n", why);
    if (!ok) {
        if (!writeTroubleSaid_) engine_.log().line("rating: cannot keep the feedback: " + path + " " + why);
        writeTroubleSaid_ = true;
        return false;
    }
    writeTroubleSaid_ = false;
    engine_.log().line("rating: feedback kept in " + feedbackPath());
    return true;
}

}  // namespace vk
