// A puzzle in progress survives leaving the game and a kill: after each kind of
// save the data folder is copied as a kill at that moment would leave it, the
// game starts again on the copy, and the same picture and size come back as
// they were, clock and all.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/Endpoints.h"
#include "config/StoredGames.h"
#include "config/StoredKeys.h"
#include "config/TimeFormat.h"
#include "platform/net/WebClient.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/TempFolder.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/KillCopy.h"
#include "support/PuzzlePlayer.h"
#include "support/RefusedPort.h"
#include "support/SdlEvents.h"
#include "support/Snapshot.h"

using namespace eng;

namespace {

// Plays a puzzle through a harness, copies its data folder at a chosen moment, starts a second
// harness on the copy and compares the two boards and clocks. ProgressFixture owns the harness,
// the scripted player and the folder for the copy; StartFresh has to come first, and Kill before
// RestartOnWhatTheKillLeft. Look takes a board by value, so it can still be compared after its
// game is gone. Other tests re-enter the scene on the same harness, with the stored record intact
// or damaged on purpose. The last two use the stored-games functions without loading a scene.
constexpr int kPieces = 12;

struct PieceState {
    Vec3 position{0, 0, 0};
    // The x component of the piece's local scale, which stands for the whole scale in the
    // comparison.
    float scale = 0;
};

// What the player sees of the board and the tray.
struct Board {
    // Keyed by piece name, so the comparison does not depend on the order in which the scene lists
    // its pieces.
    std::map<std::string, PieceState> pieces;
    float scroll = 0, scrollLength = 0;
    int collected = 0;
};

// Copies plain values out of the scene and keeps no handles, because the wanted board is compared
// after the harness it came from has been destroyed.
Board Look(GameScene& game) {
    Board board;
    for (const Handle& piece : game.Pieces()) board.pieces[piece->Name()] = {piece->Position(), piece->LocalScale().x};
    board.scroll = game.CurrentScrollPosition();
    board.scrollLength = game.ScrollLength();
    board.collected = game.PiecesCollected();
    return board;
}

// Equal sizes plus a lookup of each wanted name prove that both boards have the same set of
// pieces; a missing name makes at() throw and fails the test. Positions get a tolerance of 1e-4,
// while scale and scroll must agree to float rounding.
void ExpectSameBoard(const Board& want, const Board& got) {
    ASSERT_EQ(want.pieces.size(), got.pieces.size());
    for (const auto& [name, piece] : want.pieces) {
        const PieceState& other = got.pieces.at(name);
        EXPECT_NEAR(piece.position.x, other.position.x, 1e-4f) << name;
        EXPECT_NEAR(piece.position.y, other.position.y, 1e-4f) << name;
        EXPECT_NEAR(piece.position.z, other.position.z, 1e-4f) << name;
        EXPECT_FLOAT_EQ(piece.scale, other.scale) << name;
    }
    EXPECT_FLOAT_EQ(want.scroll, got.scroll);
    EXPECT_FLOAT_EQ(want.scrollLength, got.scrollLength);
    EXPECT_EQ(want.collected, got.collected);
}

// Decides by world x alone, so a piece counts as in the tray at any height, and one exactly on the
// panel's left edge counts as on the board.
bool InTray(GameScene& game, const Handle& piece) { return piece->Position().x > game.PanelLeftEdge(); }

// A game on a harness that can be ended and started again on what a kill left.
class ProgressFixture : public ::testing::Test {
  protected:
    ProgressFixture() { SetFeedBaseUrl(refused.BaseUrl()); }
    ~ProgressFixture() override {
        player.reset();
        h.reset();
        WebClient::Shutdown();
    }

    // The only place that caches a picture. A restart on the copy does not, so there the picture
    // and size can come only from what was stored.
    void StartFresh() {
        h.emplace();
        player.emplace(*h);
        h->CachePicture(kPieces);
        StartGame();
    }
    // Serves the first start and every later entry into the game. Its single step puts one frame
    // on the clock, which is why the tests add or subtract one FRAME when they compare with a
    // stored time.
    void StartGame() {
        h->Load("GameScene");
        h->Step();
    }
    // The game ends here: what the copy holds is what a kill now would leave.
    void Kill() { CopyAsAKillLeavesIt(h->DataFolder(), killed.Path()); }
    // Needs a Kill first. The old harness is destroyed before the new one opens the copy, and
    // whatever it writes while going down lands in its own folder, not in the copy.
    void RestartOnWhatTheKillLeft() {
        player.reset();
        h.reset();
        h.emplace(killed.Path());
        player.emplace(*h);
        StartGame();
    }
    // Looked up on each call, because a reference kept across a restart would point into a
    // destroyed harness.
    GameScene& Game() { return h->Logic<GameScene>(); }

    // Some play: one piece left loose on the board, one snapped home, the tray scrolled.
    void PlayAFewMoves() {
        // The target lies away from the piece's home, so it stays where it is dropped; LoosePiece
        // relies on finding it there. The pause after each drop lets the column close its gap
        // before the next piece is picked.
        Handle loose = player->PickablePanelPiece();
        player->DragPieceTo(loose, {-4.5f, 2.5f, 0});
        h->StepSeconds(0.4f);
        Handle homed = player->PickablePanelPiece();
        player->DragPieceTo(homed, Game().HomePositions().at(homed->Name()));
        h->StepSeconds(0.4f);
        // The wheel scrolls the column only while the pointer is over the panel, so the pointer
        // has to move there before the turn.
        h->PointerMove(h->ScreenOf({Game().PanelColumnX(), 0, 0}));
        h->Wheel(-0.5f);
        h->Step();
        h->StepSeconds(0.4f);
    }
    // The first piece that is neither in the tray nor at its home. Callers that use the result
    // unchecked need PlayAFewMoves to have run, which leaves exactly one such piece.
    Handle LoosePiece() {
        for (const Handle& piece : Game().Pieces())
            if (!InTray(Game(), piece) && !SamePosition(piece->Position(), Game().HomePositions().at(piece->Name())))
                return piece;
        // An empty handle tests false, which is what a caller's ASSERT_TRUE checks.
        return Handle();
    }

    // Members are destroyed in reverse order, so the folder with the copy outlives a harness that
    // runs on it.
    RefusedPort refused;
    TempFolder killed;
    std::optional<GameHarness> h;
    std::optional<PuzzlePlayer> player;
};

// ---- A kill after each kind of save ------------------------------------------------

enum class Save {
    LooseDrop, Snap, BackIntoTheTray, MenuButton, BackKey, FocusLost, Minimised, PageHidden, PhoneBackground, WindowClose, HeldAtBackground
};


struct KillCase {
    const char* name;
    Save save;
};

// GoogleTest finds this through the parameter's namespace and prints the name in failures instead
// of the raw bytes of the struct.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillAfterASave : public ProgressFixture, public ::testing::WithParamInterface<KillCase> {
  protected:
    // Does the save's move; returns the board as it is once everything has settled
    // and the clock as the save found it (an upper bound for the leaving kinds).
    std::pair<Board, float> SaveAndKill(Save save) {
        Board settled;
        float clock = 0;
        const auto settleThenLook = [&] {
            clock = Game().PlayTime();
            Kill();
            h->StepSeconds(0.4f);
            settled = Look(Game());
        };
        // The save comes within the few frames of leaving.
        const auto lookThenLeave = [&](const std::function<void()>& leave) {
            settled = Look(Game());
            leave();
            clock = lastClock + 4 * GameHarness::FRAME;
            Kill();
        };
        lastClock = Game().PlayTime();
        switch (save) {
            case Save::LooseDrop:
                player->DragPieceTo(player->PickablePanelPiece(), {-2.5f, -2.0f, 0});
                settleThenLook();
                break;
            case Save::Snap: {
                Handle piece = player->PickablePanelPiece();
                player->DragPieceTo(piece, Game().HomePositions().at(piece->Name()));
                settleThenLook();
                break;
            }
            case Save::BackIntoTheTray:
                player->DragPieceTo(LoosePiece(), {Game().PanelColumnX(), 1.0f, 0});
                settleThenLook();
                break;
            case Save::MenuButton:
                lookThenLeave([&] { h->Tap(h->ScreenOfUi("MenuButton")); });
                break;
            case Save::BackKey:
                lookThenLeave([&] {
                    h->Back();
                    h->Step();
                });
                break;
            case Save::FocusLost:
                lookThenLeave([&] {
                    h->Background();
                    h->Step();
                });
                break;
            case Save::Minimised:
                lookThenLeave([&] {
                    h->SdlEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
                    h->Step();
                });
                break;
            case Save::PageHidden:
                // A browser's hidden page: its window is hidden, not minimised.
                lookThenLeave([&] {
                    h->SdlEvent(WindowEvent(SDL_WINDOWEVENT_HIDDEN));
                    h->Step();
                });
                break;
            case Save::PhoneBackground:
                lookThenLeave([&] {
                    h->SdlEvent(AppEvent(SDL_APP_WILLENTERBACKGROUND));
                    h->Step();
                });
                break;
            case Save::WindowClose:
                lookThenLeave([&] { h->Engine().Quit(); });
                break;
            case Save::HeldAtBackground:
                // Lifted and carried off, not dropped: it goes back to where it lay.
                lookThenLeave([&] {
                    const Vec2 from = h->ScreenOf(LoosePiece()->Position());
                    h->PointerDown(from);
                    h->Step();
                    h->PointerMove(from + Vec2(60, -40));
                    h->Step();
                    h->Background();
                    h->Step();
                });
                break;
        }
        return {settled, clock};
    }
    float lastClock = 0;
};

TEST_P(KillAfterASave, TheSamePictureAndSizeComeBackAsTheyWere) {
    StartFresh();
    PlayAFewMoves();
    const Save save = GetParam().save;
    const auto [settled, clock] = SaveAndKill(save);
    // A drop saves in its own frame; entering the tray saves during the drag, and leaving within its frames.
    const bool exact = save == Save::LooseDrop || save == Save::Snap;

    RestartOnWhatTheKillLeft();
    // Without this check a failed resume would show up only as differing boards, with no hint that
    // a new game had started instead.
    EXPECT_TRUE(h->Log().ContainsSubstring("Resuming the stored game"));
    ExpectSameBoard(settled, Look(Game()));
    // The clock goes on from the stored time: the first frame after the start adds one frame.
    const float resumed = Game().PlayTime() - GameHarness::FRAME;
    // A drop's stored time is known to the frame. For the other kinds it must lie between the
    // clock before the move and the bound SaveAndKill returned, for example within four frames for
    // a tap on the menu button.
    if (exact) {
        EXPECT_NEAR(resumed, clock, 1e-4f);
    } else {
        EXPECT_GE(resumed, lastClock - 1e-4f);
        EXPECT_LE(resumed, clock + 1e-4f);
    }
}

// Play without a move: the clock is kept every few seconds all the same, so a kill gives back
// at most that much of it.
TEST_F(ProgressFixture, AKillLongAfterTheLastDropLosesAtMostAFewSecondsOfTheClock) {
    StartFresh();
    PlayAFewMoves();
    h->StepSeconds(23.0f);
    const float clock = Game().PlayTime();
    Kill();
    RestartOnWhatTheKillLeft();
    const float resumed = Game().PlayTime() - GameHarness::FRAME;
    EXPECT_LE(resumed, clock + 1e-4f);
    EXPECT_GE(resumed, clock - 5.0f) << "kept at " << resumed << " s of " << clock << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Progress, KillAfterASave,
    ::testing::Values(KillCase{"LooseDrop", Save::LooseDrop}, KillCase{"Snap", Save::Snap},
                      KillCase{"BackIntoTheTray", Save::BackIntoTheTray}, KillCase{"MenuButton", Save::MenuButton},
                      KillCase{"BackKey", Save::BackKey}, KillCase{"FocusLost", Save::FocusLost},
                      KillCase{"Minimised", Save::Minimised}, KillCase{"PageHidden", Save::PageHidden},
                      KillCase{"PhoneBackground", Save::PhoneBackground},
                      KillCase{"WindowClose", Save::WindowClose}, KillCase{"HeldAtBackground", Save::HeldAtBackground}),
    [](const auto& test) { return test.param.name; });

// ---- The clock, the finish and starting over ----------------------------------------

TEST_F(ProgressFixture, TheClockGoesOnFromTheStoredTime) {
    StartFresh();
    PlayAFewMoves();
    h->StepSeconds(30);
    const float stored = Game().PlayTime();
    h->Back();
    h->Step();
    StartGame();
    // The extra frame is the one StartGame steps; the step that handles Back must not add to the
    // stored time.
    EXPECT_NEAR(Game().PlayTime(), stored + GameHarness::FRAME, 1e-3f);
    h->StepSeconds(10);
    EXPECT_NEAR(Game().PlayTime(), stored + 10 + GameHarness::FRAME, 2e-3f);
    EXPECT_EQ(h->Object("TimeLabel").Get<TextLabel>()->text, ClockText(Game().PlayTime()));
}

TEST_F(ProgressFixture, AFinishedPuzzleForgetsItsGameAndItsTimeCountsFromTheFirstStart) {
    StartFresh();
    // Kept as a string of its own, because it is needed again after this harness has been
    // replaced.
    const std::string picture = Prefs::GetString(keys::IMAGE);
    const std::string bestKey = keys::BestTime(picture, kPieces);
    PlayAFewMoves();
    h->StepSeconds(20);
    const float before = Game().PlayTime();
    h->Tap(h->ScreenOfUi("MenuButton"));
    // Leaving is no finish: no best time.
    EXPECT_FALSE(Prefs::HasKey(bestKey));
    EXPECT_TRUE(stored_games::InProgress(picture));

    StartGame();
    Handle loose = LoosePiece();
    ASSERT_TRUE(loose);
    player->DragPieceTo(loose, Game().HomePositions().at(loose->Name()));
    h->StepSeconds(0.4f);
    ASSERT_TRUE(player->Solve());
    h->StepSeconds(2);
    const float best = Prefs::GetFloat(bestKey, 0);
    // The time before leaving already includes the 20 seconds stepped above, so the best time has
    // to carry the first sitting on top of the second.
    EXPECT_GT(best, before);
    // Equal although two more seconds were stepped after solving, so the clock must have stopped
    // at the finish.
    EXPECT_FLOAT_EQ(best, Game().PlayTime());
    EXPECT_FALSE(stored_games::InProgress(picture));
    EXPECT_FALSE(Prefs::HasKey(keys::Progress(picture, kPieces)));

    // Both went in one save: a kill now finds the best time and no game.
    Kill();
    RestartOnWhatTheKillLeft();
    EXPECT_FLOAT_EQ(h->Store().GetFloat(bestKey, 0), best);
    // This is the new harness's log; the old one did resume a game when it was entered the second
    // time.
    EXPECT_FALSE(h->Log().ContainsSubstring("Resuming"));
    for (const Handle& piece : Game().Pieces()) EXPECT_TRUE(InTray(Game(), piece)) << piece->Name();
}

TEST_F(ProgressFixture, AKillBetweenTheLastSnapAndItsCountStillFinishesThePuzzle) {
    StartFresh();
    const std::string picture = Prefs::GetString(keys::IMAGE);
    // Every piece home but the last, which is dropped home and the game killed at once.
    for (int placed = 0; placed < kPieces - 1; ++placed) {
        // Each round waits 0.4 seconds, so the piece is counted and the column has closed up
        // before the next is picked. After eleven rounds only the last piece is left.
        Handle piece = player->PickablePanelPiece();
        ASSERT_TRUE(piece);
        player->DragPieceTo(piece, Game().HomePositions().at(piece->Name()));
        h->StepSeconds(0.4f);
    }
    Handle last = player->PickablePanelPiece();
    ASSERT_TRUE(last);
    player->DragPieceTo(last, Game().HomePositions().at(last->Name()));
    // Read in the same frame as the copy is taken: the twelfth piece is home but its count has not
    // come yet.
    const float clock = Game().PlayTime();
    Kill();

    RestartOnWhatTheKillLeft();
    h->StepSeconds(2);
    // Here the best time equals the stored clock with no frame added, unlike the other resumed
    // games: with all twelve pieces home, the restarted game has to finish without letting the
    // clock run on.
    EXPECT_FLOAT_EQ(h->Store().GetFloat(keys::BestTime(picture, kPieces), 0), clock);
    EXPECT_FALSE(stored_games::InProgress(picture));
}

// Closed in the moment after the last piece went home: the next start counts the game as
// finished and lays a fresh board, rather than "Puzzle complete!" over an empty table.
TEST_F(ProgressFixture, AKeptGameWithEveryPieceHomeCountsAsFinishedAndAFreshBoardStarts) {
    StartFresh();
    const std::string picture = Prefs::GetString(keys::IMAGE);
    for (int placed = 0; placed < kPieces; ++placed) {
        Handle piece = player->PickablePanelPiece();
        ASSERT_TRUE(piece);
        player->DragPieceTo(piece, Game().HomePositions().at(piece->Name()));
        if (placed < kPieces - 1) h->StepSeconds(0.4f);
    }
    const float clock = Game().PlayTime();
    Kill();

    RestartOnWhatTheKillLeft();
    EXPECT_TRUE(h->Log().Contains("Stored game " + keys::Progress(picture, kPieces) + " was complete at " +
                                  ClockText(clock) + "; counted as finished"));
    EXPECT_FLOAT_EQ(h->Store().GetFloat(keys::BestTime(picture, kPieces), 0), clock);
    EXPECT_FALSE(stored_games::InProgress(picture));
    h->StepSeconds(2);
    EXPECT_FLOAT_EQ(h->Object("FinishDialog").Position().y, -45) << "no finish dialog over the fresh board";
    EXPECT_LT(Game().PlayTime(), 3.0f) << "the clock starts again";
    for (const Handle& piece : Game().Pieces()) EXPECT_TRUE(InTray(Game(), piece)) << piece->Name();
}

// A kept game whose picture is gone, or no longer decodes, is not played on a blank board:
// the menu comes, framing that picture's thumbnail, and the kept game waits for the picture.
class KeptGameWithoutPicture : public ProgressFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptGameWithoutPicture, GoesToTheMenuAndKeepsTheGame) {
    const bool damaged = GetParam();
    StartFresh();
    const std::string picture = Prefs::GetString(keys::IMAGE);
    PlayAFewMoves();
    const auto record = stored_games::Load(picture, kPieces);
    ASSERT_TRUE(record);
    Kill();
    const std::string copy = killed.Path() + "/" + picture + ".jpg";
    if (damaged) {
        auto bytes = files::ReadAll(copy);
        ASSERT_TRUE(bytes);
        bytes->resize(bytes->size() / 3);
        ASSERT_TRUE(files::WriteAllAtomic(copy, *bytes));
    } else {
        ASSERT_TRUE(files::Delete(copy));
    }

    RestartOnWhatTheKillLeft();
    h->Step(2);
    EXPECT_EQ(h->World().SceneName(), "MainScene");
    EXPECT_FALSE(files::Exists(copy)) << "a damaged copy is removed so that it is fetched again";
    EXPECT_EQ(stored_games::Load(picture, kPieces), record) << "the kept game is left as it was";
    EXPECT_EQ(h->Store().GetString(keys::LAST_PICTURE), picture);
    EXPECT_TRUE(h->Log().ContainsSubstring("Stored game " + keys::Progress(picture, kPieces) + " waits for its picture"));
}

INSTANTIATE_TEST_SUITE_P(Progress, KeptGameWithoutPicture, ::testing::Values(false, true),
                         [](const auto& test) { return std::string(test.param ? "Damaged" : "Gone"); });

TEST_F(ProgressFixture, StartOverDiscardsTheStoredGame) {
    StartFresh();
    const std::string picture = Prefs::GetString(keys::IMAGE);
    PlayAFewMoves();
    h->Back();
    h->Step();
    StartGame();
    // Makes sure there was a stored game to discard; otherwise the checks below could pass without
    // Start Over doing anything.
    ASSERT_TRUE(h->Log().ContainsSubstring("Resuming the stored game"));
    SnapshotIfAsked(*h, "puzzle-resumed");
    h->Tap(h->ScreenOfUi("SettingsButton"));
    h->StepSeconds(0.4f);
    SnapshotIfAsked(*h, "puzzle-settings-start-over");
    h->Tap(h->ScreenOfUi("Settings Start Over"));
    h->Step();
    EXPECT_FALSE(stored_games::InProgress(picture));
    EXPECT_FALSE(Prefs::HasKey(keys::Progress(picture, kPieces)));
    // A fresh board: every piece in the tray, the clock from nothing.
    for (const Handle& piece : Game().Pieces()) EXPECT_TRUE(InTray(Game(), piece)) << piece->Name();
    // The moves before leaving took at least three waits of 0.4 seconds, so a clock carried over
    // would read 1.2 or more.
    EXPECT_LT(Game().PlayTime(), 0.1f);
}

// ---- Stored games that do not fit ---------------------------------------------------

struct DamageCase {
    const char* name;
    // Takes the record by value, so each case edits its own copy, and returns text rather than
    // JSON so that a case can also yield something that does not parse.
    std::function<std::string(nlohmann::json)> damage;  // from a good record
    // Part of the expected log line, which ties each case to the check that must refuse it;
    // rewording a log message means changing it here too.
    const char* logged;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStoredGame : public ProgressFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoredGame, IsDiscardedWithALogLineAndANewGameStarts) {
    StartFresh();
    const std::string picture = Prefs::GetString(keys::IMAGE);
    const std::string key = keys::Progress(picture, kPieces);
    PlayAFewMoves();
    h->Back();
    h->Step();
    const auto good = nlohmann::json::parse(Prefs::GetString(key));
    ASSERT_TRUE(good.is_object());
    // Only the record's text is replaced. It stays under the same key and in the list of stored
    // games, so the next start finds it and has to judge it.
    Prefs::SetString(key, GetParam().damage(good));
    Prefs::Save();

    StartGame();
    EXPECT_TRUE(h->Log().ContainsSubstring(GetParam().logged)) << ::testing::PrintToString(h->Log().Lines());
    EXPECT_FALSE(h->Log().ContainsSubstring("Resuming"));
    EXPECT_FALSE(Prefs::HasKey(key));
    EXPECT_FALSE(stored_games::InProgress(picture));
    for (const Handle& piece : Game().Pieces()) EXPECT_TRUE(InTray(Game(), piece)) << piece->Name();
    // And the game plays on as a new one, storing itself afresh.
    player->DragPieceTo(player->PickablePanelPiece(), {-3.0f, 0.5f, 0});
    // Checked without a wait, because the drop stores the game in its own frame.
    EXPECT_TRUE(stored_games::InProgress(picture));
}

// Works on a copy, so the caller's record keeps the member; erasing a name that is not there
// changes nothing.
nlohmann::json Without(nlohmann::json record, const char* member) {
    record.erase(member);
    return record;
}

// The edits count on what PlayAFewMoves leaves in the record: at least one piece each under "tray"
// and "loose". Each case breaks one rule and keeps the others, so that the intended check is the
// one that answers. NotJson keeps the first 40 characters, which cuts off the closing brace.
INSTANTIATE_TEST_SUITE_P(
    Progress, DamagedStoredGame,
    ::testing::Values(
        DamageCase{"NotJson", [](nlohmann::json r) { return r.dump().substr(0, 40); }, "does not fit the board (not a JSON object)"},
        DamageCase{"AnotherVersion", [](nlohmann::json r) { r["version"] = 7; return r.dump(); }, "version 7 is not 1"},
        DamageCase{"NoTime", [](nlohmann::json r) { return Without(r, "time").dump(); }, "no number 'time'"},
        DamageCase{"TimeNotANumber", [](nlohmann::json r) { r["time"] = "soon"; return r.dump(); }, "no number 'time'"},
        DamageCase{"AnotherPieceCount",
                   [](nlohmann::json r) {
                       // The extra name goes into both lists, so each stored piece still has a
                       // place and only the count, 13 against 12, is wrong.
                       r["order"].push_back("Piece_9_9");
                       r["home"].push_back("Piece_9_9");
                       return r.dump();
                   },
                   "13 pieces stored, the board has 12"},
        DamageCase{"APieceTwice",
                   [](nlohmann::json r) {
                       // A piece from the tray is also listed as home, while "order" keeps its
                       // twelve names, so the count check passes.
                       r["home"].push_back(r["tray"][0]["name"]);
                       return r.dump();
                   },
                   "its pieces are not each in one place"},
        DamageCase{"APieceOfAnotherBoard",
                   [](nlohmann::json r) {
                       // Replaces a name rather than adding one, so the count stays at 12 and only
                       // the comparison with the board's own names can fail.
                       r["order"][0] = "Piece_40_40";
                       return r.dump();
                   },
                   "its pieces are not the board's"},
        DamageCase{"ALoosePieceNowhere",
                   [](nlohmann::json r) {
                       // A valid finite number that even fits a float, so parsing accepts it and
                       // only a check of the range can refuse it.
                       r["loose"][0]["at"] = {1e30, 0, 0};
                       return r.dump();
                   },
                   "has no place"},
        DamageCase{"AnotherSize", [](nlohmann::json r) { r["size"] = 48; return r.dump(); }, "at 48"},
        DamageCase{"FarTooLarge",
                   [](nlohmann::json r) {
                       // The padding alone is as long as the limit, so with the rest of the record
                       // around it the text is over the limit whatever the game holds.
                       r["padding"] = std::string(stored_games::MAX_RECORD_BYTES, 'x');
                       return r.dump();
                   },
                   "more than a game can be"}),
    [](const auto& test) { return test.param.name; });

// ---- The cap ------------------------------------------------------------------------

TEST(StoredGames, KeepAtMostTheCapAndTheOldestGoFirst) {
    GameHarness h;
    // Makes a distinct key for each n from the units digit followed by the tens: 5 ends in "50",
    // 12 in "21" and 15 in "51".
    const auto picture = [](size_t n) { return std::string(31, 'A') + static_cast<char>('0' + n % 10) + std::to_string(n / 10); };
    // Three more than the cap, so exactly the three oldest have to go: with a cap of 20, games 0
    // to 22 are saved and 3 to 22 remain.
    const size_t total = stored_games::MAX_STORED_GAMES + 3;
    for (size_t n = 0; n < total; ++n) ASSERT_TRUE(stored_games::Save(picture(n), 48, "game " + std::to_string(n)));
    // The first one played again is the newest, not one more.
    ASSERT_TRUE(stored_games::Save(picture(5), 48, "game 5 again"));

    // A second store opened on the file itself, so the checks see what was written to disk and not
    // what Prefs holds in memory.
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(h.DataFolder() + "/settings.db"));
    const auto list = nlohmann::json::parse(reopened.GetString(keys::STORED_GAMES));
    ASSERT_EQ(list.size(), stored_games::MAX_STORED_GAMES);
    // The list runs from oldest to newest, so saving game 5 again must move its key to the end;
    // left in its old place, it would be dropped too early.
    EXPECT_EQ(list.back(), keys::Progress(picture(5), 48));
    // 0 to 2 went when 20 to 22 came; 5 was still there when it came back.
    for (size_t n = 0; n < 3; ++n) EXPECT_FALSE(reopened.HasKey(keys::Progress(picture(n), 48))) << n;
    for (size_t n = 3; n < total; ++n) EXPECT_TRUE(reopened.HasKey(keys::Progress(picture(n), 48))) << n;
    // The second save replaced the record under the same key.
    EXPECT_EQ(reopened.GetString(keys::Progress(picture(5), 48)), "game 5 again");
}

TEST(StoredGames, ADamagedListStartsAfreshWithALogLine) {
    GameHarness h;
    // An array and a string that are never closed, so the value cannot be parsed.
    Prefs::SetString(keys::STORED_GAMES, "[\"ABC");
    EXPECT_TRUE(stored_games::List().empty());
    EXPECT_TRUE(h.Log().ContainsSubstring("The list of stored games is damaged"));
    ASSERT_TRUE(stored_games::Save("0123456789ABCDEF0123456789ABCDEF", 12, "{}"));
    // The save has to replace the damaged value with a list that holds just this one key.
    EXPECT_EQ(stored_games::List(), std::vector<std::string>{keys::Progress("0123456789ABCDEF0123456789ABCDEF", 12)});
}

}  // namespace
