#pragma once
// The app-rating prompt: told how often the application has been started,
// it decides by its own rules whether to ask for a rating, and carries out
// the player's answer (a rating, "later", or written feedback). It keeps its
// own preference keys ("isAppRated", "remindRating"); the game's window on
// top of it adds the game's conditions (see flow/rating_window.h).
#include <string>
#include <string_view>

namespace vk {

class RatingPrompt {
public:
    virtual ~RatingPrompt() = default;
    // Called once per application start with the new start count.
    virtual void appStarted(int openCount) = 0;
    // Whether the prompt's own rules would ask now.
    virtual bool wantsToAsk() const = 0;
    // The store page a good rating sends the player to (https only).
    virtual void setStorePage(std::string url) = 0;
    virtual const std::string& storePage() const = 0;
    // The player's rating, 1 to 5 stars. High ratings open the store page;
    // returns whether the prompt now offers the feedback form instead.
    virtual bool rate(int stars) = 0;
    // Ask again some starts later.
    virtual void later() = 0;
    // Keeps the player's written feedback; false when it could not be kept.
    virtual bool saveFeedback(std::string_view text) = 0;
};

}  // namespace vk
