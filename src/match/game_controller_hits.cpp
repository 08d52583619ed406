// Hit resolution: one recorded contact per frame step becomes a kick, a
// punch or a power hit, with damage, reaction, effect, call-out, hit streak
// and the impact slow motion.
#include <algorithm>
#include <string>

#include "common/fight_rules.h"
#include "common/game_wide_state.h"
#include "fighter/fighter_controller.h"
#include "match/detect_impact.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/animation.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

namespace {
using namespace match;
// False when the fighter has no animator, so a caller then treats it as not idle. Layer 0 is the
// only one asked.
bool inIdle(FighterController* f) {
    Animator* a = animatorOf(f);
    return a && a->isInState(0, "Idle");
}
void clearAirborne(FighterController* f) {
    f->jumping = false;
    setFloat(f, "InAir", 0.f);
}
bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The order is also the row order of the punch and kick tables in resolveStrike, which are indexed
// by this value. None has no row and must stay last.
enum class StrikeCase { First, Second, Third, Blocked, KnockOut, None };
}  // namespace

// Both damage paths (strikes and power hits) go through here, so training's
// no-knock-out rule cannot be missed by one of them.
void GameController::applyDamage(FighterController& victim, float damage) const {
    victim.health -= damage;
    // The floor is applied after the subtraction: 3 health less 5 damage gives -2, then 1.
    // knockOutIfEmptied therefore finds nothing to knock out in training.
    if (noKnockOut) victim.health = std::max(victim.health, 1.f);
}

void GameController::startSlowMo(float factor) {
    slowMoImpact = true;
    // With the default slowMoTime of 0.1, a second punch (factor 1.5) gives 0.15 and a knock-out
    // (factor 4) gives 0.4.
    internalSlowMoTime = factor * slowMoTime;
    // The picture follows the hit's weight (shake, knock-out hold); nothing
    // of the fight reads it back.
    engine().rendering().cueImpact(factor);
}

// Call it after applyDamage and before startSlowMo, since the factor it returns decides the length
// of the slow motion. While health remains, the caller's factor comes back unchanged.
float GameController::knockOutIfEmptied(FighterController& victim, float factor) const {
    if (victim.health > 0.f) return factor;
    victim.health = 0.f;
    clearAirborne(&victim);
    trigger(&victim, "Dead");
    return kKnockOutSlowMo;
}

void GameController::callOut(const Ref<Text>& text, const std::string& words) {
    Text* t = text.get();
    if (!t) return;
    t->gameObject()->showAgain();
    t->text = words;
    // The side is worked out by comparing references, so `text` must be one of the two call-out
    // texts: whatever is not player 1's counts as side 2. A missing text has already returned, and
    // the observer then hears nothing.
    if (onCallOut) onCallOut(text == player1CounterText ? 1 : 2, words);
}

void GameController::playOn(FighterController& f, const ClipRef& clip) {
    AudioSource* s = f.mySoundSource.get();
    if (s && clip) s->playOneShot(clip);
}

void GameController::playEffectAt(const ObjRef& effect, const Vec3& where) {
    GameObject* fx = effect.get();
    if (!fx) return;
    fx->setPosition(where);
    fx->showAgain();
}

// The struck collider's tag is read as a fighter index: "3" picks list[3]. A tag that is no
// number, or an index outside the list, gives an empty reference, which playEffectAt ignores.
ObjRef GameController::effectOf(const std::vector<ObjRef>& list, const std::string& tag) const {
    int idx = -1;
    try {
        idx = std::stoi(tag);
    } catch (...) {
        return {};
    }
    if (idx < 0 || idx >= static_cast<int>(list.size())) return {};
    return list[idx];
}

// Looks only at the oldest contact and does not remove it from the lists. The two lists run in
// parallel, so their front entries belong to the same contact.
void GameController::checkImpact() {
    if (detectedImpact.empty() || detectedImpactPart.empty()) return;
    Collider* c = detectedImpact.front().get();
    GameObject* part = detectedImpactPart.front().get();
    DetectImpact* h = part ? part->getComponent<DetectImpact>() : nullptr;
    if (!c || !h) return;  // gone since the contact: dropped
    const std::string& name = c->gameObject()->name();
    // A hurt volume that is not ready turns strikes away: a "Foot" or "Hand" contact then falls
    // through to resolvePowerHit, whose layer test drops it unless the collider is on the
    // opponent's ball layer.
    const bool ready = h->readyForAnotherHit && !h->recovering;
    if (ready && has(name, "Foot"))
        resolveStrike(*c, *h, true);
    else if (ready && has(name, "Hand"))
        resolveStrike(*c, *h, false);
    else
        resolvePowerHit(*c, *h);
}

// Picks a case from the victim's state and the volume's chain, plays that case's table row, then
// settles the ground wave and airborne state. The layer test comes before any change, so a contact
// on another layer leaves the fight as it was.
void GameController::resolveStrike(Collider& c, DetectImpact& h, bool kick) {
    FighterController* f1 = player1FighterController.get();
    FighterController* f2 = player2FighterController.get();
    const int hurtLayer = h.gameObject()->layer();
    if (!f1 || !f2 || (hurtLayer != kFighter1Layer && hurtLayer != kFighter2Layer)) return;

    // Open the strike.
    slowMoImpact = true;
    f1->resetAllImpact();
    f2->resetAllImpact();
    h.readyForAnotherHit = false;
    // Switched off, not destroyed: the object's tag is still needed below to find the impact
    // effect.
    c.gameObject()->setActive(false);

    // The hurt volume's layer alone names the victim, and the attacker is taken to be the other
    // fighter.
    const bool victimIsP1 = hurtLayer == kFighter1Layer;
    FighterController* v = victimIsP1 ? f1 : f2;
    FighterController* a = victimIsP1 ? f2 : f1;
    const Ref<Text>& attackerSide = victimIsP1 ? player2CounterText : player1CounterText;
    const Ref<Text>& victimSide = victimIsP1 ? player1CounterText : player2CounterText;

    if (wide().vibrateMode) engine().device().vibrate(5);
    (victimIsP1 ? continuosHits2 : continuosHits1) += 1;
    (victimIsP1 ? continuosHits1 : continuosHits2) = 0;

    StrikeCase sc;
    // Health is tested first, so a fighter already at 0 takes the knock-out row even while
    // blocking. A block counts only in the Idle state; in any other the strike goes by the chain.
    if (v->health <= 0.f)
        sc = StrikeCase::KnockOut;
    else if (v->blocked && inIdle(v))
        sc = StrikeCase::Blocked;
    else {
        // Punches and kicks keep separate chains on each hurt volume: two punches followed by a
        // kick make a first kick, unless the count is changed elsewhere in between. From a count
        // of 3 on, the strike is None.
        const int chain = kick ? h.gotKickedTimes : h.gotPunchedTimes;
        sc = chain == 0 ? StrikeCase::First
             : chain == 1 ? StrikeCase::Second
             : chain == 2 ? StrikeCase::Third
                          : StrikeCase::None;
    }

    // None skips damage, reaction, effect and call-out, and would index past the five table rows.
    // The hit streak above and the closing steps below still run for it.
    if (sc != StrikeCase::None) {
        struct Row {
            float factor;
            const char* trigger;
            float extra;  // added to the attack value
            const char* callOut;
        };
        // Punch and kick tables by case (First, Second, Third, Blocked, KnockOut).
        static constexpr Row kPunch[] = {{1.f, "GotPunched", 0.f, nullptr},
                                         {1.5f, "GotPunchedMedium", 1.f, "2X Punch!"},
                                         {2.f, "GotPunchedHard", 2.f, "3X Punch!"},
                                         {0.7f, "BlockAttack", -1.f, "Counter!"},
                                         {4.f, "GotPunchedHard", 0.f, "K.O Punch!"}};
        static constexpr Row kKick[] = {{1.f, "GotKicked", 0.f, nullptr},
                                        {1.5f, "GotKickedMedium", 1.f, "2X Kick!"},
                                        {2.f, "GotKickedHard", 2.f, "3X Kick!"},
                                        {0.7f, "BlockAttack", -2.f, "Counter!"},
                                        {4.f, "GotKickedHard", 0.f, "K.O Kick!"}};
        const Row& row = (kick ? kKick : kPunch)[static_cast<int>(sc)];
        float factor = row.factor;
        v->resetTrigger();
        trigger(v, row.trigger);

        if (sc == StrikeCase::KnockOut) {
            v->health = 0.f;
        } else {
            // With a kickAttack of 5, a first kick takes 5, a third 7 and a blocked one 3.
            float damage = (kick ? a->kickAttack : a->punchAttack) + row.extra;
            // A strike adds a quarter of the online record's power, a power hit all of it: a power
            // of 8 adds 2 here and 8 there.
            if (opdCurrentPlayer) damage += static_cast<float>(opdCurrentPlayer->power / 4);
            applyDamage(*v, damage);
            // A kill also through a blocked strike.
            factor = knockOutIfEmptied(*v, factor);
        }
        setFloat(v, "Forward", 0.f);
        startSlowMo(factor);

        const Vec3 where = h.gameObject()->position();
        if (sc == StrikeCase::Blocked) {
            playEffectAt(blockParticles, where);
            playOn(*v, blockSound);
        } else {
            playEffectAt(effectOf(kick ? impactKickParticles : impactPunchParticles, c.gameObject()->tag()), where);
            playOn(*v, impactSound);
        }

        v->punchImpactedCounter = 0.f;
        switch (sc) {
            case StrikeCase::First:
                if (kick && victimIsP1)
                    v->kickImpacted = true;
                else
                    v->punchImpacted = true;
                break;
            case StrikeCase::Second:
                if (kick)
                    v->kickHardImpacted = true;
                else
                    v->punchImpacted = true;
                break;
            case StrikeCase::Blocked:
                v->punchImpacted = true;
                break;
            // Third and KnockOut land here, for punches as well as kicks.
            default:
                v->kickImpacted = true;
                break;
        }
        // checkImpact refuses further strikes on this volume while `recovering` is set. A third
        // punch does not set it.
        if (kick && sc == StrikeCase::Third) h.recovering = true;
        // "Counter!" belongs to the blocker, so it shows on the victim's side; the other words
        // show on the attacker's. A first strike has none.
        if (row.callOut) callOut(sc == StrikeCase::Blocked ? victimSide : attackerSide, row.callOut);
    }

    // Ground wave and airborne state, by strike kind and victim.
    const bool heavy = sc == StrikeCase::Third || sc == StrikeCase::KnockOut;
    bool wave, air;
    // The two sides differ: a blocked punch on fighter 2 still raises the wave and ends a jump,
    // while on fighter 1 it does neither.
    if (kick == victimIsP1) {  // kick on fighter 1, or punch on fighter 2
        wave = kick ? sc != StrikeCase::Blocked : true;
        air = true;
    } else {  // punch on fighter 1, or kick on fighter 2
        wave = heavy;
        air = sc == StrikeCase::KnockOut;  // a kill clears it above
    }
    if (wave) v->enableGroundImpact();
    if (air) clearAirborne(v);

    // Close the strike and extend the chain.
    v->blocked = false;
    f1->disableAll();
    f2->disableAll();
    // Counted after the case was chosen from the old count, so a count of 0 is the first strike.
    // Blocked and None strikes are passed on too.
    h.countStrike(kick);
}

// Takes whatever checkImpact did not treat as a strike, so the layer test must stay ahead of every
// change to the fighters. Blocking does not reduce a power hit.
void GameController::resolvePowerHit(Collider& c, DetectImpact& h) {
    FighterController* f1 = player1FighterController.get();
    FighterController* f2 = player2FighterController.get();
    if (!f1 || !f2) return;
    GameObject* ball = c.gameObject();
    const int hurtLayer = h.gameObject()->layer();
    // Only the other fighter's balls hurt.
    if (!((hurtLayer == kFighter1Layer && ball->layer() == kFighter2BallLayer) ||
          (hurtLayer == kFighter2Layer && ball->layer() == kFighter1BallLayer)))
        return;
    const bool victimIsP1 = hurtLayer == kFighter1Layer;
    FighterController* v = victimIsP1 ? f1 : f2;
    FighterController* a = victimIsP1 ? f2 : f1;
    GameWideState& w = wide();

    if (w.vibrateMode) engine().device().vibrate(5);
    (victimIsP1 ? continuosHits2 : continuosHits1) += 1;
    (victimIsP1 ? continuosHits1 : continuosHits2) = 0;
    float factor = 2.f;

    v->powerImpactedCounter = 0.f;
    v->powerImpacted = true;
    clearAirborne(v);

    w.beamStruggleCounter = 0.f;
    w.beamStruggle = false;

    v->resetTrigger();
    v->disableBeam();
    // The ball or beam can stay in the scene for another second, so its collider goes off now to
    // keep it from making new contacts.
    c.setEnabled(false);
    trigger(v, "GotKickedHard");
    setFloat(v, "Forward", 0.f);

    h.counter = 0.f;
    h.recovering = true;
    h.gotHurt = true;
    // Puts the kick chain past its third step, so a kick read against this count resolves to None.
    h.gotKickedTimes = 3;

    playEffectAt(effectOf(impactPowerParticles, ball->tag()), h.gameObject()->position());
    playOn(*v, impactSound);

    if (has(ball->name(), "Beam")) {
        // A beam hit knocks the thrower back too; its beam stays up a second.
        a->powerImpactedCounter = 0.f;
        a->powerImpacted = true;
        // Called by operation name after one second, so the strings must match the names in the op
        // table. The beam taken down is the thrower's: fighter 2's when fighter 1 was hit.
        invoke(victimIsP1 ? "DisablePlayer2Beam" : "DisablePlayer1Beam", 1.f);
    } else {
        scene().destroy(ball, 1.f);
        a->disableBeam();
    }

    float damage = a->mainAttack;
    if (opdCurrentPlayer) damage += static_cast<float>(opdCurrentPlayer->power);
    applyDamage(*v, damage);
    // For example, 25 health less 28 damage gives -3: health is set to 0, "Dead" follows the
    // hard-kick reaction, and the factor rises from 2 to 4.
    factor = knockOutIfEmptied(*v, factor);
    startSlowMo(factor);

    v->blocked = false;
    f1->disableAll();
    f2->disableAll();
    v->enableGroundImpact();
    callOut(victimIsP1 ? player2CounterText : player1CounterText, "POWER BLAST!");
}

}  // namespace vk
