/*
 * Decides on each enable whether to show the rating window, then leads from the stars to the
 * feedback form or straight to closing. The engine's rating prompt judges the stars and takes the
 * feedback text.
 */
#include "flow/rating_window.h"

#include "common/saved_keys.h"
#include "flow/store_pages.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/rating_prompt.h"
#include "platform/scene.h"

namespace vk {

const OpTable& RatingWindow::opTable() {
    static const OpTable t = OpTable()
                                 .add("rate", &RatingWindow::rate)
                                 .add("later", &RatingWindow::later)
                                 .add("sendFeedback", &RatingWindow::sendFeedback);
    return t;
}

void RatingWindow::onEnable() {
    Engine& e = engine();
    RatingPrompt& prompt = e.ratingPrompt();
    prompt.setStorePage(store::kOwnPage);
    PreferenceStore& p = e.prefs();
    const bool ask = prompt.wantsToAsk() && p.getInt(keys::AdShown, defaults::AdShown) == 2 &&
                     p.getInt(keys::Rated, defaults::Rated) != 1;
    show(window, ask);
    if (!ask) return;
    // The last showing may have ended on the feedback form, so both panels are set back.
    show(starsPanel, true);
    show(feedbackPanel, false);
}

void RatingWindow::rate(int stars) {
    // Stored before the stars are judged, so onEnable stops asking even if the form is never sent.
    engine().prefs().setInt(keys::Rated, 1);
    if (engine().ratingPrompt().rate(stars)) {
        show(starsPanel, false);
        show(feedbackPanel, true);
    } else {
        show(window, false);
    }
}

void RatingWindow::later() {
    engine().ratingPrompt().later();
    show(window, false);
}

void RatingWindow::sendFeedback() {
    if (InputField* f = feedbackField.get()) engine().ratingPrompt().saveFeedback(f->text);
    show(window, false);
}

bool RatingWindow::asking() const {
    const GameObject* w = window.get();
    // Also false while a parent is hidden, even if the window itself was never put away.
    return w && w->activeInHierarchy();
}

}  // namespace vk
