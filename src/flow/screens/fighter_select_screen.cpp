// The one-player fighter choice (arcade, survival, online): fourteen tiles,
// the chosen fighter and the opponent the ladder gives, and the boxes that
// tell why a locked fighter cannot be picked yet.
#include <algorithm>

#include "common/deactive_after_time.h"
#include "flow/fighter_unlocks.h"
#include "flow/lock_mark.h"
#include "flow/mirror_text.h"
#include "flow/selection_frame.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk::screens {

// Builds one tile and returns its button, which calls `op` on the controller's object with the
// fighter's index. Lock band, "unavailable" band and selection frame are all children of the tile;
// the lock and the frame start hidden and are handed to the components that look after them.
Button* fighterTile(GameScene& g, GameObject* parent, const std::string& name, int fighter, UiRect rect,
                    const std::string& op, float nameSize) {
    kit::Kit& k = g.kit;
    Button* b = k.button(name, parent, rect, "", g.gcObject, op, fighter);
    GameObject* tile = b->gameObject();
    // The difference of the offsets is the tile's size only when both anchors are the same point,
    // as with the rects the grid makes with kit::at. A stretched rect would give wrong sizes for
    // everything below.
    const float w = rect.offsetMax.x - rect.offsetMin.x, h = rect.offsetMax.y - rect.offsetMin.y;
    // The tint is white over a picture, the fighter's colour without one.
    const auto& tints = g.gc->charactersTint;
    // The tile count comes from the config while tints and icons are the controller's own lists,
    // so a fighter beyond the end of a list gets the muted colour, or no picture.
    const Color tint = fighter < static_cast<int>(tints.size()) ? tints[fighter] : kit::kMuted;
    // Square, as the icons are drawn.
    const float side = std::min(w - 12.f, h - nameSize - 20.f);
    // Placed by its centre, 6 below the tile's top. With side 110 it ends at 116, and the name box
    // starts at 122, so the two do not touch.
    Image* portrait = k.image("Portrait", tile, kit::at({0.5f, 0.f}, {side, side}, {0.f, 6.f + side * 0.5f}), tint);
    if (fighter < static_cast<int>(g.gc->charactersInGameIcon.size())) portrait->picture = g.gc->charactersInGameIcon[fighter];
    k.text("Name", tile, kit::at({0.5f, 1.f}, {w, nameSize + 6.f}, {0.f, -(nameSize + 6.f) * 0.5f - 2.f}),
           g.gc->nameOf(fighter), nameSize);
    GameObject* lock = k.panel("Lock", tile, kit::at({0.5f, 0.f}, {w - 12.f, nameSize + 10.f}, {0.f, (h - nameSize) * 0.5f - 8.f}),
                               {0.f, 0.f, 0.f, 0.75f});
    k.text("LockText", lock, kit::fill(), "LOCKED", nameSize, kit::kWarn);
    lock->setActive(false);
    // A fighter whose file is broken: the tile says so for good.
    if (!g.gc->fighterAvailable(fighter)) {
        portrait->color = {0.2f, 0.2f, 0.22f, 1.f};
        // With the picture gone, only the dark colour set above is left to show.
        portrait->picture.clear();
        GameObject* off = k.panel("Unavailable", tile, kit::at({0.5f, 0.f}, {w - 12.f, nameSize + 10.f}, {0.f, (h - nameSize) * 0.5f - 8.f}),
                                  {0.f, 0.f, 0.f, 0.8f});
        // This band has the same place and size as the lock band, so it is ordered above it; the
        // selection frame at 4 still goes over both.
        off->getComponent<Image>()->order = 3;
        k.text("UnavailableText", off, kit::fill(), "unavailable", nameSize * 0.85f, kit::kWarn);
    }
    // Over the picture while the pad or the keyboard points at the tile.
    GameObject* frame = k.panel("SelectedFrame", tile, kit::fill(), {0.f, 0.f, 0.f, 0.f});
    frame->getComponent<Image>()->order = 4;
    const Color gold{1.f, 0.85f, 0.25f, 1.f};
    const float t = 5.f;
    // Each bar is anchored to its own edge, reaching 2 outside the tile and 5 inside, so the frame
    // fits a tile of any size. The side bars also run 2 past the top and bottom, which closes the
    // corners.
    k.panel("FrameTop", frame, {{0.f, 0.f}, {1.f, 0.f}, {-2.f, -2.f}, {2.f, t}}, gold);
    k.panel("FrameBottom", frame, {{0.f, 1.f}, {1.f, 1.f}, {-2.f, -t}, {2.f, 2.f}}, gold);
    k.panel("FrameLeft", frame, {{0.f, 0.f}, {0.f, 1.f}, {-2.f, -2.f}, {t, 2.f}}, gold);
    k.panel("FrameRight", frame, {{1.f, 0.f}, {1.f, 1.f}, {-t, -2.f}, {2.f, 2.f}}, gold);
    frame->setActive(false);
    tile->addComponent<SelectionFrame>()->frame = frame;
    // Sits on the tile rather than on the lock band it is given, and knows its fighter by the same
    // index the button passes to `op`.
    auto* mark = tile->addComponent<LockMark>();
    mark->gc = g.gc;
    mark->fighter = fighter;
    mark->mark = lock;
    return b;
}

namespace {
// A box that flashes up when a locked fighter is picked.
GameObject* lockBox(GameScene& g, GameObject* parent, const std::string& name, const std::string& words, Vec2 at) {
    GameObject* box = g.kit.panel(name, parent, kit::at({0.5f, 0.f}, {760.f, 56.f}, at), {0.25f, 0.05f, 0.05f, 0.95f});
    // Above the tiles' own layers, which go up to 4, so a box is not covered by a tile's frame.
    box->getComponent<Image>()->order = 5;
    g.kit.text(name + "Text", box, kit::fill(), words, 24.f);
    // The box starts hidden; once it has been shown, this component is what takes it away again.
    box->addComponent<DeactiveAfterTime>()->time = 2.5f;
    box->setActive(false);
    return box;
}

// One fighter tile per fighter, `cols` to a row, the first tile's centre at
// `first` from `anchor`; each button is `prefix` + index + "Button" and
// calls `op` with its fighter.
struct TileGrid {
    // Tile size plus gap is the step from one centre to the next. `cols` must not be zero, as the
    // grid divides by it.
    float tileW, tileH, gap;
    int cols;
};
void fighterTileGrid(GameScene& g, GameObject* screen, const TileGrid& grid, Vec2 anchor, Vec2 first,
                     const std::string& prefix, const std::string& op, float nameSize) {
    const int n = static_cast<int>(g.config.characters.size());
    for (int i = 0; i < n; ++i) {
        // Fills row by row: the remainder picks the column, the quotient the row. On the
        // one-player screen fighter 9 is in column 2, row 1, so x = -456 + 2 * 152 = -152 and y =
        // 200 + 162 = 362.
        const float x = first.x + static_cast<float>(i % grid.cols) * (grid.tileW + grid.gap);
        const float y = first.y + static_cast<float>(i / grid.cols) * (grid.tileH + grid.gap);
        fighterTile(g, screen, prefix + std::to_string(i) + "Button", i,
                    kit::at(anchor, {grid.tileW, grid.tileH}, {x, y}), op, nameSize);
    }
}

// `ladder` is only the word shown, while `difficulty` picks the unlock, so callers must keep the
// two in step. The lookup can give null, in which case no names are filled in.
std::string unlockWords(GameScene& g, const char* ladder, int difficulty) {
    const FighterUnlock* u = unlockOfLadder(difficulty);
    return "Complete the " + std::string(ladder) + " ladder to unlock " + (u ? unlockedNames(*g.gc, *u) : "") + ".";
}
}  // namespace

void buildFighterSelectScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameController* gc = g.gc;
    GameObject* screen = k.screen("CharacterSelectionScreen", kit::kScrim);
    gc->characterSelectionScreen = screen;
    k.title(screen, "CHOOSE YOUR FIGHTER");

    // Seven to a row, centred on the screen.
    const TileGrid grid{140.f, 150.f, 12.f, 7};
    // Half the row's width to the left, then half a tile back to reach the first centre: the row
    // is 7 * 140 + 6 * 12 = 1052 wide, so this is -526 + 70 = -456.
    const float firstX = -(grid.cols * grid.tileW + (grid.cols - 1) * grid.gap) * 0.5f + grid.tileW * 0.5f;
    fighterTileGrid(g, screen, grid, {0.5f, 0.f}, {firstX, 200.f}, "Fighter", "selectPlayer", 20.f);

    // You on the left, the opponent on the right.
    k.text("YouLabel", screen, kit::at({0.f, 1.f}, {220.f, 26.f}, {190.f, -230.f}), "YOU", 20.f, kit::kMuted);
    Image* me = k.image("SelectionScreenPlayer1Image", screen, kit::at({0.f, 1.f}, {130.f, 130.f}, {190.f, -140.f}),
                        {0.15f, 0.17f, 0.22f, 1.f});
    // The controller keeps these pointers to the image and label; until something is picked, the
    // plain dark square and "Pick a fighter" show.
    gc->selectionScreenPlayer1Image = me;
    gc->selectionScreenText1 =
        k.text("SelectionScreenText1", screen, kit::at({0.f, 1.f}, {260.f, 32.f}, {190.f, -56.f}), "Pick a fighter", 26.f);
    k.text("OpponentLabel", screen, kit::at({1.f, 1.f}, {220.f, 26.f}, {-190.f, -230.f}), "OPPONENT", 20.f, kit::kMuted);
    Image* them = k.image("SelectionScreenPlayer2Image", screen, kit::at({1.f, 1.f}, {130.f, 130.f}, {-190.f, -140.f}),
                          {0.15f, 0.17f, 0.22f, 1.f});
    gc->selectionScreenPlayer2Image = them;
    Text* opponent = k.text("SelectionScreenOpponentName", screen, kit::at({1.f, 1.f}, {260.f, 32.f}, {-190.f, -56.f}),
                            "", 26.f);
    // The opponent's name is written into the versus screen's label: shown here too.
    auto* mirror = opponent->gameObject()->addComponent<MirrorText>();
    // The label pointer is read now, so the versus screen must already have set
    // selectedPlayer2Text when this screen is built.
    mirror->source = gc->selectedPlayer2Text;

    k.button("FightButton", screen, kit::at({0.5f, 1.f}, {280.f, 70.f}, {0.f, -150.f}), "<b>FIGHT!</b>", g.gcObject,
             "startGame");
    k.button("SelectionBack", screen, kit::at({0.5f, 1.f}, {200.f, 48.f}, {0.f, -60.f}), "Back", g.gcObject,
             "goToGameSelectionScreen");

    // The three boxes share one place and differ in their words, which are put together once,
    // while the screen is being built. The controller holds a pointer to each.
    gc->singlePlayerHard = lockBox(g, screen, "SinglePlayerHard", unlockWords(g, "Hard", 2), {0.f, 462.f});
    gc->singlePlayerHardest = lockBox(g, screen, "SinglePlayerHardest", unlockWords(g, "Hardest", 3), {0.f, 462.f});
    gc->singlePlayerInsane = lockBox(g, screen, "SinglePlayerInsane", unlockWords(g, "Insane", 4), {0.f, 462.f});
}

// Two grids side by side, one for each player, with the same tiles as the one-player screen at a
// smaller size. Each grid reports to its own operation, so the controller can tell whose pick it
// was.
void buildTwoPlayerSelectScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameController* gc = g.gc;
    GameObject* screen = k.screen("MultipleCharacterSelectionScreen", kit::kScrim);
    gc->multipleCharacterSelectionScreen = screen;
    k.title(screen, "TWO PLAYERS: BOTH PICK A FIGHTER");

    const TileGrid grid{80.f, 96.f, 8.f, 7};
    // 7 * 80 + 6 * 8 = 608, which also sets the width of each header.
    const float gridW = grid.cols * grid.tileW + (grid.cols - 1) * grid.gap;
    k.panel("PlayersDivider", screen, kit::at({0.5f, 0.f}, {4.f, 250.f}, {0.f, 246.f}), {1.f, 0.82f, 0.3f, 0.6f});
    for (int side = 0; side < 2; ++side) {
        // Layout here counts on a width of 1280 with a margin of 20. The left grid covers 20 to
        // 628 and the right one 652 to 1260, so the divider at 640 stands in the middle of the
        // gap. Wider tiles or gaps would close it.
        const float left = side == 0 ? 20.f : 1280.f - 20.f - gridW;
        k.text(side == 0 ? "Player1Header" : "Player2Header", screen,
               kit::at({0.f, 0.f}, {gridW, 30.f}, {left + gridW * 0.5f, 124.f}),
               side == 0 ? "PLAYER 1  (W A S D, pad 1)" : "PLAYER 2  (arrows, pad 2)", 22.f, kit::kTitle);
        // The anchor is the top left corner here, not the top centre, so x is counted from the
        // left edge: first centres at 60 and 692. The prefix keeps the names apart, as in
        // "P1Fighter0Button" and "P2Fighter0Button".
        fighterTileGrid(g, screen, grid, {0.f, 0.f}, {left + grid.tileW * 0.5f, 196.f},
                        side == 0 ? "P1Fighter" : "P2Fighter", side == 0 ? "player1Selected" : "player2Selected", 14.f);
    }
    gc->selectionScreenPlayer1ImageMultiplayer =
        k.image("SelectionScreenPlayer1ImageMultiplayer", screen, kit::at({0.f, 1.f}, {130.f, 130.f}, {190.f, -150.f}),
                {0.15f, 0.17f, 0.22f, 1.f});
    gc->selectionScreenText1Multi = k.text("SelectionScreenText1Multi", screen,
                                           kit::at({0.f, 1.f}, {260.f, 32.f}, {190.f, -60.f}), "Player 1: pick", 26.f);
    // Going by its name this field is for online play, but here it holds the second player's
    // picture on the two-player screen.
    gc->fighter2ImageOnlineSelection =
        k.image("Fighter2ImageOnlineSelection", screen, kit::at({1.f, 1.f}, {130.f, 130.f}, {-190.f, -150.f}),
                {0.15f, 0.17f, 0.22f, 1.f});
    gc->selectionScreenText2Multi = k.text("SelectionScreenText2Multi", screen,
                                           kit::at({1.f, 1.f}, {260.f, 32.f}, {-190.f, -60.f}), "Player 2: pick", 26.f);
    k.button("TwoPlayerFightButton", screen, kit::at({0.5f, 1.f}, {280.f, 70.f}, {0.f, -150.f}), "<b>FIGHT!</b>",
             g.gcObject, "startGame2Player");
    k.button("TwoPlayerBack", screen, kit::at({0.5f, 1.f}, {200.f, 48.f}, {0.f, -60.f}), "Back", g.gcObject,
             "goToGameSelectionScreen");

    // This screen has its own three boxes, since a box is a child of the screen it flashes over.
    // They are centred higher than on the one-player screen because the smaller tiles end sooner:
    // with two rows at 348, while a box starts at 392.
    gc->multiPlayerHard = lockBox(g, screen, "MultiPlayerHard", unlockWords(g, "Hard", 2), {0.f, 420.f});
    gc->multiPlayerHardest = lockBox(g, screen, "MultiPlayerHardest", unlockWords(g, "Hardest", 3), {0.f, 420.f});
    gc->multiPlayerInsane = lockBox(g, screen, "MultiPlayerInsane", unlockWords(g, "Insane", 4), {0.f, 420.f});
}

}  // namespace vk::screens
