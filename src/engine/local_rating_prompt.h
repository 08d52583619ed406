#pragma once
// Our own rating prompt. It asks from the third start of the application on,
// never again once the player rated, and "later" waits three more starts.
// Four or five stars open the store page; fewer offer a feedback form whose
// text is appended to feedback.txt in the data folder.
#include <string>

#include "platform/rating_prompt.h"

namespace vk {

class Engine;

class LocalRatingPrompt : public RatingPrompt {
public:
    // dataDir empty: feedback cannot be kept (tests, tools).
    LocalRatingPrompt(Engine& engine, std::string dataDir) : engine_(engine), dataDir_(std::move(dataDir)) {}

    void appStarted(int openCount) override { openCount_ = openCount; }
    bool wantsToAsk() const override;
    void setStorePage(std::string url) override { storePage_ = std::move(url); }
    const std::string& storePage() const override { return storePage_; }
    bool rate(int stars) override;
    void later() override;
    bool saveFeedback(std::string_view text) override;

    static constexpr int kFirstAsk = 3;     // start count of the first offer
    static constexpr int kRemindAfter = 3;  // starts between "later" and the next offer
    static constexpr size_t kMaxFeedback = 2000;  // characters kept of one message
    static constexpr size_t kMaxFeedbackFile = size_t{1} << 20;  // then the file is full: the message is not kept
    std::string feedbackPath() const;

private:
    Engine& engine_;
    std::string dataDir_;
    std::string storePage_;
    int openCount_ = 0;
    bool writeTroubleSaid_ = false;  // a feedback that cannot be kept is said once, until one is
};

}  // namespace vk
