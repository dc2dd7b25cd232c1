#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/task/Task.h"
#include "puzzle/PuzzleProgress.h"
#include "puzzle/ClockHold.h"

namespace eng {
class TextLabel;
}
namespace rules {
struct TrayPiece;
}

// The view rectangle of the main camera in world units.
struct ViewRect {
    eng::Vec3 center{0, 0, 0};
    eng::Vec3 size{0, 0, 0};
    float Right() const { return center.x + size.x / 2; }
    float Top() const { return center.y + size.y / 2; }
    float Bottom() const { return center.y - size.y / 2; }
};

// The puzzle scene's logic: board set-up, the side panel, dragging and
// snapping, scrolling, the finish sequence and the in-game controls.
class GameScene : public eng::Behaviour {
public:
    // Scene start and frame tick.
    void Start() override;
    void Update() override;
    // Going to the background or quitting keeps the puzzle as it is.
    void OnAppBackground() override;
    void OnAppQuit() override;

    // Set-up.
    void Setup();
    void SetupBackground();
    // The picture is kept at the board's exact size on the screen: made again for a window of
    // another size and for the finished board, once the board stands still at its new size.
    void RefitPicture();
    ViewRect CameraBounds() const;
    void SetupPanel();
    void SetupPieces();

    // Motion tasks; callers start them and neither wait for nor stop them.
    eng::Task MoveTo(eng::Handle piece, eng::Vec3 position, float duration);
    eng::Task ScaleTo(eng::Handle piece, float endScale, float duration);
    // Moves a piece by an offset, adding up with the tray's scrolling while it runs.
    eng::Task SlideBy(eng::Handle piece, eng::Vec3 offset, float duration);

    // Placement and re-flow.
    eng::Task CheckCollected();
    void PutPieceToPanel(eng::Handle piece, eng::Vec3 m_putPosition);
    void ScrollPieces();
    void MovePiecesUp(eng::Vec3 m_fromPanelStartPosition);
    eng::Vec3 MovePiecesDown(eng::Vec3 m_fromPanelStartPosition);

    eng::Task ShowFinishDialog();

    // Handlers bound to the scene's buttons and sliders.
    void MainMenu();
    void Settings();
    void SoundVolume();
    void MusicVolume();
    void Hint();
    void Pause();
    void Next();
    void StartOver();
    void Relaxed();     // shows or hides the clock (a setting)
    void EdgesFirst();  // puts the tray's edge pieces first, or back in their shuffled order (a setting)
    void Gather();      // brings every loose piece back into the tray
    void TextSize(int percent);  // the text size of the controls and dialogs (a setting)

    // The puzzle in progress, kept in the settings store (puzzle/GameSceneProgress.cpp).
    PuzzleProgress CaptureProgress() const;
    void SaveProgress();

    // Read-only views for tests and tools.
    const std::vector<eng::Handle>& Pieces() const { return pieces; }
    const std::map<std::string, eng::Vec3>& HomePositions() const { return startPosiitons; }
    eng::Handle CurrentPiece() const { return currentPiece; }
    float PlayTime() const { return time; }
    // Why the clock stands still; each part of the game sets or clears its own reason.
    ClockHold& ClockHolds() { return clockHold; }
    const ClockHold& ClockHolds() const { return clockHold; }
    float ScrollLength() const { return scrollLength; }
    float CurrentScrollPosition() const { return currentScrollPosition; }
    float MaxPieceHeight() const { return maxPieceHeight; }
    float PanelMinScale() const { return panelMinScale; }
    int NeedCollect() const { return needColect; }
    int PiecesCollected() const { return piecesCollected; }
    bool Paused() const { return pause; }
    bool SettingsVisible() const { return settingsVisible; }
    bool FromPanel() const { return fromPanel; }
    // The tray piece chosen by a tap or the keys, to be put down by the next tap or key.
    eng::Handle SelectedPiece() const { return selected; }
    // Whether the piece in the hand is moved by the keys, and where they hold it.
    bool KeyHeld() const { return keyHeld; }
    float PanelLeftEdge() const;
    // The piece a press at a screen point picks, if any.
    eng::SceneObject* PieceAt(eng::Vec2 screen) const;
    float PanelColumnX() const;

    // The clock label's text and the finish message, as pure functions.
    static std::string ClockText(float seconds);
    static std::string DurationText(float seconds);  // "[H hours, ]M minutes and S seconds.", singular for 1

private:
    // Play without dragging (puzzle/GameScenePlace.cpp): a tap picks a tray piece and the next
    // puts it down; the keys walk the tray, pick, move across the board cell by cell and drop.
    bool PressMoved() const;
    void NotePress();
    void TapPiece();
    void TapBoard();
    void Select(const eng::Handle& piece);
    void Deselect();
    void TakeFromTray(const eng::Handle& piece, eng::Vec3 at);
    void PutDown();
    void HandleKeys();
    void WalkTray(int step);
    void RevealInTray(const eng::SceneObject& piece);
    void MoveKeyPiece(int dx, int dy);
    void StartKeyMove();
    std::vector<float> HomeColumns() const;
    std::vector<float> HomeRows() const;
    void Settle(const eng::Handle& piece);
    void ApplyRelaxed();
    void ReorderTray(bool animate = true);
    void SaveAfter(float seconds);
    std::vector<size_t> TrayIndices() const;
    void HandleBackKey();
    void AdvanceClock();
    void RefreshClockHold();
    void Pick();
    void Drag();
    void Drop();
    void LeavePanel();
    void EnterPanel();
    float LooseDepth(const eng::SceneObject& dropped);
    void SetControlAlpha(const std::string& name, float alpha);
    // The pieces as the tray's rules see them, in the order of `pieces`.
    std::vector<rules::TrayPiece> TrayView() const;
    void ClipTrayPieces();
    void ResumeProgress();
    // A kept game whose picture is gone or damaged is not played on a blank board: the menu
    // comes instead, the game kept. True when it left.
    bool LeaveIfKeptGameHasNoPicture();
    void ApplyProgress(const PuzzleProgress& progress);
    void ForgetProgress(bool save);
    void LeaveToMenu();
    void NoteMove(const eng::Handle& piece, eng::Vec3 position, float duration);
    eng::Vec3 RestingPosition(const eng::Handle& piece) const;
    void PlaceBoardBelowTopBar(eng::SceneObject& board);
    // How far the board must go down to clear the top bar, as far as the room below allows.
    float BoardDrop() const;
    // The controls laid out for the screen and the text size (puzzle/GameSceneLayout.cpp): the
    // top bar in as many rows as it needs left of the tray, the dialogs within the screen.
    void LayOutControls();
    void LayOutIfChanged();
    eng::Vec3 LayoutKey() const;
    void LayOutTopBar();
    void PlaceTrayControls();
    float TrayLeftEdge() const;  // as PanelLeftEdge, also before the tray is set up  // the tray's scroll controls, as tall as the text size makes them
    void FitDialogs();
    void MoveBoardBelowTopBar();
    void ShowTextSize();
    float SettingsShownY() const;
    float FinishShownY() const;
    // The finished board's scale and place: as large as `wanted` allows, wholly in view below
    // the top bar, centred in the room it has.
    struct BoardPlace {
        float scale = 1;
        eng::Vec3 position{0, 0, 0};
    };
    BoardPlace FinishedBoardPlace(const eng::SceneObject& board, float wanted) const;
    // How each piece is drawn for where it is: raised with a shadow in the tray, loose or in
    // the hand, faintly seamed at home (puzzle/GameScenePieceLook.cpp).
    void ShowPieceLooks();
    // After the finish, the seams at home fade out until the board is the picture.
    eng::Task FadeSeams(float duration);
    // The board's size in whole pixels on the screen at its scale now.
    std::pair<int, int> PictureTarget(const eng::SceneObject& board) const;
    // The picture's author and licence under the board (puzzle/GameSceneCredit.cpp).
    void ShowPictureCredit();
    // The credit line steps aside (hides) while a loose or held piece lies over it, so it is
    // never drawn over a piece.
    void KeepCreditClear();

    eng::Handle panel;
    std::vector<eng::Handle> pieces;
    eng::Handle currentPiece;
    eng::Vec3 previousPosition{0, 0, 0};
    eng::Vec3 pickedFrom{0, 0, 0};  // where the piece in the hand lay: a finger's tap leaves it there
    std::map<std::string, eng::Vec3> startPosiitons;
    bool fromPanel = false;
    bool overPanel = false;
    bool downDone = false;
    bool upDone = false;
    float maxPieceHeight = 0;
    eng::Vec3 fromPanelStartPosition{0, 0, 0};
    eng::Vec3 putPosition{0, 0, 0};
    float scrollLength = 0;
    float currentScrollPosition = 0;
    int needColect = 48;
    int piecesCollected = 0;
    float panelMinScale = 0.5f;
    float time = 0;
    ClockHold clockHold;
    eng::TextLabel* timeLabel = nullptr;
    bool pause = false;
    eng::Handle pauseLabel;
    eng::Handle finishDialog;
    eng::Handle settingsDialog;
    bool settingsVisible = false;
    eng::Handle hint;
    eng::Handle substrance;
    std::string picturePath;
    bool boardHasPicture = false;  // the picture decoded onto the board
    std::pair<int, int> pictureSize{0, 0};  // the board's pixels the picture was made for
    float boardScaleSeen = 0;               // the board's scale in the last frame
    float scrollTouchDelta = 0;
    // The finish sequence runs once, even when two counts find the puzzle complete.
    bool finishStarted = false;
    ProgressKeeping keeping;
    eng::Handle selected;
    bool pickedWasSelected = false;
    eng::Vec2 pressScreen{0, 0};
    bool keyHeld = false;
    int keyColumn = -1;
    int keyRow = -1;
    bool relaxed = false;
    bool creditShown = false;  // the picture has a credit line under the board
    bool edgesFirst = false;
    eng::Vec3 laidOutFor{0, 0, 0};  // the screen's size and the bar's units the controls were laid out for
};

// Registers the class and its handlers with the engine.
void RegisterGameScene();
