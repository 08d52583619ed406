#include "match/fight_scene.h"


#include "camera/camera_control.h"
#include "common/deactive_after_time.h"
#include "match/fight_voices.h"
#include "match/game_controller.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_builder.h"

namespace vk {

namespace {

GameObject* effect(Scene& s, const std::string& name, GameObject* parent, EffectKind kind, Color color, float size,
                   float duration, bool loop = false) {
    GameObject* o = s.createObject(name, parent);
    auto* e = o->addComponent<Effect>();
    e->kind = kind;
    e->color = color;
    e->size = size;
    e->duration = duration;
    e->loop = loop;
    o->setActive(false);
    return o;
}

// The camera first: its start clears the target list that the first round
// fills. Then the key light.
CameraControl* buildCamera(Scene& scene) {
    GameObject* camObj = scene.createObject("Main Camera");
    // The camera stands on the -x side of the fighting line and looks along
    // +x, so screen right is +z: fighter 1 (at negative depth) is on the
    // left, the side of its health bar, and fighter 2 on the right.
    const Vec3 cameraOffset{-38.f, 3.6f, 0.f};
    camObj->localPosition = cameraOffset;
    camObj->localRotation = quatFromYawDeg(90.f);
    auto* cam = camObj->addComponent<Camera>();
    cam->fieldOfView = 30.f;
    cam->depth = 0;
    auto* cc = camObj->addComponent<CameraControl>();
    cc->offset = cameraOffset;

    // Key light from behind the camera's shoulder: lights the sides of the
    // fighters the camera sees.
    GameObject* light = scene.createObject("Light");
    light->localRotation = quatFromEulerDeg({50.f, 60.f, 0.f});
    light->addComponent<Light>()->intensity = 1.f;
    return cc;
}

// Impact effects, one of each kind per fighter index, and the block's.
void buildImpactEffects(Scene& scene, const FightSceneConfig& config, FightDisplay& d) {
    GameObject* fx = scene.createObject("ImpactEffects");
    for (size_t i = 0; i < config.characters.size(); ++i) {
        const std::string n = std::to_string(i);
        d.impactPunchParticles.emplace_back(
            effect(scene, "PunchImpact" + n, fx, EffectKind::Burst, {1.f, 0.9f, 0.4f, 1.f}, 2.f, 0.3f));
        d.impactKickParticles.emplace_back(
            effect(scene, "KickImpact" + n, fx, EffectKind::Burst, {1.f, 0.5f, 0.2f, 1.f}, 2.6f, 0.35f));
        d.impactPowerParticles.emplace_back(
            effect(scene, "PowerImpact" + n, fx, EffectKind::Ring, {0.4f, 0.8f, 1.f, 1.f}, 3.6f, 0.6f));
        // Kicks throw up more sparks than punches and raise dust; powers most of all.
        d.impactKickParticles.back()->getComponent<Effect>()->sparks = 1.4f;
        d.impactKickParticles.back()->getComponent<Effect>()->dust = 0.6f;
        d.impactPowerParticles.back()->getComponent<Effect>()->sparks = 2.2f;
    }
    d.blockParticles = effect(scene, "BlockImpact", fx, EffectKind::Shield, {0.6f, 0.9f, 1.f, 1.f}, 2.2f, 0.3f);
}

// The counts and the survival records sit over the bright floor: each on a
// dark backing so that white text stays readable.
constexpr Color kBacking{0.f, 0.f, 0.f, 0.45f};
constexpr Color kRageColor{1.f, 0.7f, 0.1f, 1.f};

// Along the top edge the fighters' bars and the clock, fighter 1's on the
// left; the main-power counts in the bottom corners.
void buildBarsAndCounts(Scene& scene, UiBuilder& ui, GameObject* canvas, FightDisplay& d) {
    const Color p1Color{0.2f, 0.85f, 0.3f, 1.f}, p2Color{0.9f, 0.3f, 0.25f, 1.f};
    d.healthBarPlayer1 = ui.bar("HealthBarPlayer1", canvas, rectAt({0.f, 0.f}, {440.f, 28.f}, {260.f, 40.f}), p1Color);
    d.healthBarPlayer2 = ui.bar("HealthBarPlayer2", canvas, rectAt({1.f, 0.f}, {440.f, 28.f}, {-260.f, 40.f}), p2Color);
    d.rushBar1 = ui.bar("RushBar1", canvas, rectAt({0.f, 0.f}, {300.f, 12.f}, {190.f, 66.f}), kRageColor);
    d.rushBar2 = ui.bar("RushBar2", canvas, rectAt({1.f, 0.f}, {300.f, 12.f}, {-190.f, 66.f}), kRageColor);
    d.healthPlayer1Text =
        ui.text("HealthPlayer1Text", canvas, rectAt({0.f, 0.f}, {80.f, 28.f}, {520.f, 40.f}), "100", 20.f);
    d.healthPlayer2Text =
        ui.text("HealthPlayer2Text", canvas, rectAt({1.f, 0.f}, {80.f, 28.f}, {-520.f, 40.f}), "100", 20.f);
    d.timeCounter = ui.text("TimeCounter", canvas, rectAt({0.5f, 0.f}, {100.f, 50.f}, {0.f, 45.f}), "99", 40.f);
    ui.panel("InGameMainPower1Back", canvas, rectAt({0.f, 1.f}, {60.f, 40.f}, {60.f, -60.f}), kBacking);
    ui.panel("InGameMainPower2Back", canvas, rectAt({1.f, 1.f}, {60.f, 40.f}, {-60.f, -60.f}), kBacking);
    d.inGameMainPower1 = ui.text("InGameMainPower1", canvas, rectAt({0.f, 1.f}, {60.f, 40.f}, {60.f, -60.f}), "0", 28.f);
    d.inGameMainPower2 =
        ui.text("InGameMainPower2", canvas, rectAt({1.f, 1.f}, {60.f, 40.f}, {-60.f, -60.f}), "0", 28.f);
    d.powerButtonEffect = hidden(
        ui.panel("PowerButtonEffect", canvas, rectAt({0.f, 1.f}, {90.f, 90.f}, {60.f, -60.f}), {0.4f, 0.8f, 1.f, 0.4f}));
    d.rageModePlayer1 = effect(scene, "RageModePlayer1", canvas, EffectKind::Aura, kRageColor, 1.f, 1.f, true);
    d.rageModePlayer2 = effect(scene, "RageModePlayer2", canvas, EffectKind::Aura, kRageColor, 1.f, 1.f, true);
}

// In the middle band below the bars: the hit streaks, the call-outs and the
// round's banners. Banners and call-outs flash up and go: each hides itself
// after a while and counts afresh whenever it is shown again.
void buildStreaksAndBanners(Scene& scene, UiBuilder& ui, GameObject* canvas, FightDisplay& d) {
    GameObject* hitsPanel1 = hidden(ui.panel(
        "HitsPanelPlayer1", canvas, rectAt({0.f, 0.5f}, {180.f, 60.f}, {120.f, -80.f}), {0.f, 0.f, 0.f, 0.4f}));
    d.player1Hits =
        hidden(ui.text("Player1Hits", hitsPanel1, rectAt({0.5f, 0.5f}, {180.f, 60.f}), "", 32.f, {1.f, 1.f, 1.f, 1.f}));
    GameObject* hitsPanel2 = hidden(ui.panel(
        "HitsPanelPlayer2", canvas, rectAt({1.f, 0.5f}, {180.f, 60.f}, {-120.f, -80.f}), {0.f, 0.f, 0.f, 0.4f}));
    d.player2Hits =
        hidden(ui.text("Player2Hits", hitsPanel2, rectAt({0.5f, 0.5f}, {180.f, 60.f}), "", 32.f, {1.f, 1.f, 1.f, 1.f}));
    Text* counter1 = hidden(ui.text("Player1CounterText", canvas, rectAt({0.f, 0.5f}, {260.f, 50.f}, {160.f, -20.f}),
                                    "", 30.f, {1.f, 0.9f, 0.2f, 1.f}));
    Text* counter2 = hidden(ui.text("Player2CounterText", canvas, rectAt({1.f, 0.5f}, {260.f, 50.f}, {-160.f, -20.f}),
                                    "", 30.f, {1.f, 0.9f, 0.2f, 1.f}));
    d.player1CounterText = counter1;
    d.player2CounterText = counter2;

    Text* roundText = ui.text("NextRoundValue", canvas, rectAt({0.5f, 0.5f}, {400.f, 70.f}, {0.f, -75.f}), "Round 1",
                              56.f);
    GameObject* fight = ui.text("FightText", canvas, rectAt({0.5f, 0.5f}, {400.f, 80.f}), "FIGHT!", 64.f)->gameObject();
    Text* draw = hidden(ui.text("DrawText", canvas, rectAt({0.5f, 0.5f}, {400.f, 80.f}, {0.f, 60.f}), "", 56.f,
                                {1.f, 0.8f, 0.2f, 1.f}));
    draw->rich = true;
    GameObject* perfect = hidden(ui.text("PerfectText", canvas, rectAt({0.5f, 0.5f}, {400.f, 80.f}, {0.f, -30.f}),
                                         "PERFECT!", 60.f, {1.f, 0.85f, 0.1f, 1.f}))
                              ->gameObject();
    d.nextRoundValue = roundText;
    d.fightText = fight;
    d.drawText = draw;
    d.perfectText = perfect;
    d.beamStruggleBox = hidden(ui.text("BeamStruggleBox", canvas, rectAt({0.5f, 1.f}, {420.f, 60.f}, {0.f, -120.f}),
                                       "BEAM STRUGGLE! Press Power!", 30.f, {0.6f, 0.9f, 1.f, 1.f}))
                            ->gameObject();
    d.beamBackgroundEffect = effect(scene, "BeamBackgroundEffect", canvas, EffectKind::Glow, {0.3f, 0.6f, 1.f, 0.5f},
                                    20.f, 1.f, true);

    auto flash = [](GameObject* o, float seconds) { o->addComponent<DeactiveAfterTime>()->time = seconds; };
    flash(counter1->gameObject(), 1.2f);
    flash(counter2->gameObject(), 1.2f);
    flash(roundText->gameObject(), 2.f);
    flash(fight, 1.5f);
    // Each round opens with the camera sweeping in behind the banners.
    roundText->gameObject()->addComponent<RoundIntroCue>();
    effect(scene, "RoundBand", roundText->gameObject(), EffectKind::Banner, {0.02f, 0.02f, 0.08f, 0.6f}, 2.4f, 2.f)
        ->setActive(true);
    effect(scene, "FightBand", fight, EffectKind::Banner, {0.6f, 0.08f, 0.02f, 0.65f}, 2.6f, 1.5f)->setActive(true);
    flash(perfect, 2.5f);

    GameObject* overScreen = hidden(
        ui.panel("GameOverScreen", canvas, rectAt({0.5f, 0.5f}, {600.f, 120.f}, {0.f, -150.f}), {0.f, 0.f, 0.f, 0.5f}));
    d.gameOverScreen = overScreen;
    d.gameOverText = ui.text("GameOverText", overScreen, rectAt({0.5f, 0.5f}, {600.f, 120.f}), "", 48.f);
}

// Round marks: one row per fighter, badges made from two templates.
void buildRoundMarks(Scene& scene, GameObject* canvas, FightDisplay& d) {
    GameObject* row1 = scene.createObject("VictoryPlayer1Scroll", canvas);
    row1->addComponent<Image>()->rect = rectAt({0.f, 0.f}, {200.f, 24.f}, {140.f, 92.f});
    row1->getComponent<Image>()->color = {0.f, 0.f, 0.f, 0.f};
    GameObject* row2 = scene.createObject("VictoryPlayer2Scroll", canvas);
    row2->addComponent<Image>()->rect = rectAt({1.f, 0.f}, {200.f, 24.f}, {-140.f, 92.f});
    row2->getComponent<Image>()->color = {0.f, 0.f, 0.f, 0.f};
    GameObject* victoryTpl = scene.createTemplateObject("VictoryBadge");
    victoryTpl->addComponent<Image>()->color = {1.f, 0.85f, 0.1f, 1.f};
    victoryTpl->getComponent<Image>()->rect = rectAt({0.f, 0.5f}, {20.f, 20.f}, {12.f, 0.f});
    GameObject* defeatTpl = scene.createTemplateObject("DefeatBadge");
    defeatTpl->addComponent<Image>()->color = {0.35f, 0.35f, 0.35f, 1.f};
    defeatTpl->getComponent<Image>()->rect = rectAt({0.f, 0.5f}, {20.f, 20.f}, {12.f, 0.f});
    d.victoryPlayer1Scroll = row1;
    d.victoryPlayer2Scroll = row2;
    d.victoryBadge = victoryTpl;
    d.defeatBadge = defeatTpl;
}

// The result screens; then the best survival run of fighter 1 (only a
// survival fight shows that panel: the mode screens switch it on; the round
// set-up fills it always) and the fighters' names on the result panel.
void buildResultScreens(UiBuilder& ui, GameObject* canvas, FightDisplay& d) {
    const UiRect full = rectAt({0.5f, 0.5f}, {700.f, 360.f});
    GameObject* won = hidden(ui.panel("YouWonScreen", canvas, full, {0.05f, 0.2f, 0.05f, 0.85f}));
    ui.text("YouWonTitle", won, rectAt({0.5f, 0.7f}, {600.f, 80.f}), "YOU WON!", 56.f);
    GameObject* lost = hidden(ui.panel("YouLooseScreen", canvas, full, {0.2f, 0.05f, 0.05f, 0.85f}));
    ui.text("YouLooseTitle", lost, rectAt({0.5f, 0.7f}, {600.f, 80.f}), "MATCH OVER", 56.f);
    GameObject* survivalOver = hidden(ui.panel("YouLooseSurvivalScreen", canvas, full, {0.2f, 0.05f, 0.1f, 0.85f}));
    d.survivalTimeText = ui.text("SurvivalTimeText", survivalOver, rectAt({0.5f, 0.5f}, {600.f, 50.f}), "", 36.f);
    d.survivalLevel = ui.text("SurvivalLevel", survivalOver, rectAt({0.5f, 0.35f}, {600.f, 50.f}), "", 36.f);
    GameObject* onlineOver = hidden(ui.panel("YouOnlineScreen", canvas, full, {0.05f, 0.1f, 0.2f, 0.85f}));
    d.whoWonOnline = ui.text("WhoWonOnline", onlineOver, rectAt({0.5f, 0.7f}, {600.f, 80.f}), "", 48.f);
    d.youWonScreen = won;
    d.youLooseScreen = lost;
    d.youLooseSurvivalScreen = survivalOver;
    d.youOnlineScreen = onlineOver;

    GameObject* records =
        hidden(ui.panel("SurvivalRecords", canvas, rectAt({0.5f, 1.f}, {620.f, 30.f}, {0.f, -20.f}), kBacking));
    d.lastBestSurvivalTime = ui.text("LastBestSurvivalTime", records,
                                     rectAt({0.5f, 0.5f}, {400.f, 30.f}, {-110.f, 0.f}), "", 18.f, {0.8f, 0.8f, 0.8f, 1.f});
    d.lastBestSurvivalLevel = ui.text("LastBestSurvivalLevel", records,
                                      rectAt({0.5f, 0.5f}, {200.f, 30.f}, {220.f, 0.f}), "", 18.f, {0.8f, 0.8f, 0.8f, 1.f});
    d.upgradedCharacterNamePlayer1 = ui.text("UpgradedCharacterNamePlayer1", canvas,
                                             rectAt({0.f, 0.f}, {300.f, 24.f}, {160.f, 12.f}), "", 18.f);
    d.upgradedCharacterNamePlayer2 = ui.text("UpgradedCharacterNamePlayer2", canvas,
                                             rectAt({1.f, 0.f}, {300.f, 24.f}, {-160.f, 12.f}), "", 18.f);
}

}  // namespace

FightScene buildFightScene(Scene& scene, const FightSceneConfig& config) {
    FightScene out;
    FightDisplay d;  // what the controller will write to
    out.camera = buildCamera(scene);
    d.cameraControl = out.camera;

    // Anchors: each fighter's local +z points at the other fighter.
    GameObject* a1 = scene.createObject("Fighter1");
    a1->localPosition = {0.f, 0.f, -kAnchorDepth};
    GameObject* a2 = scene.createObject("Fighter2");
    a2->localPosition = {0.f, 0.f, kAnchorDepth};
    a2->localRotation = quatFromYawDeg(180.f);
    out.fighter1Anchor = a1;
    out.fighter2Anchor = a2;
    d.player1Parent = a1;
    d.player2Parent = a2;

    buildImpactEffects(scene, config, d);

    // The fight canvas (y grows downwards).
    UiBuilder ui(scene);
    GameObject* canvas = scene.createObject("GameCanvas");
    canvas->setTag("Canvas");
    out.canvas = canvas;
    buildBarsAndCounts(scene, ui, canvas, d);
    buildStreaksAndBanners(scene, ui, canvas, d);
    buildRoundMarks(scene, canvas, d);
    buildResultScreens(ui, canvas, d);

    // The controller: inactive until a fight starts.
    GameObject* gcObj = scene.createObject("GameController");
    gcObj->setActive(false);
    auto* gc = gcObj->addComponent<GameController>();
    gc->characters = config.characters;
    gc->allStages = config.stages;
    static_cast<FightDisplay&>(*gc) = d;
    addFightVoices(*gc, canvas);
    out.controller = gc;
    return out;
}

}  // namespace vk
