// The in-game controls, pressed through the UI as a player would.
#include <gtest/gtest.h>

#include "config/StoredKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "sound/SoundManager.h"
#include "support/FinishedBoard.h"
#include "support/PuzzleFixture.h"

using namespace eng;

namespace {

// Taps controls where they stand on screen and reads the result from GameScene, the scene's
// objects, the stored preferences and the two audio channels. Dialogs slide over time, so a test
// steps the clock before it expects a resting position, or stops early to catch one on its way.
// Pausing changes several things at once: it freezes play time and pieces, mutes both channels and
// swaps the icon, while dialogs, sliders and the finish sequence must go on working.
class Controls : public PuzzleFixture {
protected:
    void Press(const std::string& control) { h.Tap(h.ScreenOfUi(control)); }
    AudioSource& Effects() { return *SoundManager::GetInstance()->audio; }
    AudioSource& Music() { return *SoundManager::GetInstance()->audioMusic; }
    float SettingsY() { return h.Object("SettingsDialog").Position().y; }
};

TEST_F(Controls, PauseFreezesClockAndInputAndResumeRaisesTheStoredVolumes) {
    h.StepSeconds(1.0f);
    // Only stored, not applied to the channel, so the 0.6 heard after the resume can only have
    // come from the preference.
    Prefs::SetFloat(keys::MUSIC_VOLUME, 0.6f);
    Prefs::Save();
    Press("PauseButton");
    EXPECT_TRUE(Game().Paused());
    // 0.5 * 720 = 360 is the middle of a 720-high window; after the resume the label is at 1080, a
    // full window height away and out of sight.
    EXPECT_FLOAT_EQ(h.Object("PauseLabel").Position().y, 0.5f * 720);
    EXPECT_FLOAT_EQ(Effects().Volume(), 0);
    EXPECT_FLOAT_EQ(Music().Volume(), 0);
    // Compared exactly later on, because a held clock adds nothing at all, not even a rounding
    // error.
    const float frozen = Game().PlayTime();
    const std::string label = h.Object("TimeLabel").Get<TextLabel>()->text;
    Handle piece = player.PickablePanelPiece();
    const Vec3 slot = piece->Position();
    player.DragPieceTo(piece, {0, 0, 0});
    h.StepSeconds(2.0f);
    EXPECT_EQ(Game().PlayTime(), frozen);
    EXPECT_EQ(h.Object("TimeLabel").Get<TextLabel>()->text, label);
    EXPECT_TRUE(SamePosition(piece->Position(), slot)) << "no piece moves while paused";

    Press("PauseButton");
    EXPECT_FALSE(Game().Paused());
    EXPECT_FLOAT_EQ(h.Object("PauseLabel").Position().y, 1.5f * 720);
    EXPECT_FLOAT_EQ(Effects().Volume(), 1.0f);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.6f) << "resume raises the stored volume";
    h.StepSeconds(0.5f);
    EXPECT_GT(Game().PlayTime(), frozen);
}

// While paused the control shows play, and a press on it, on the "PAUSED" label or
// on the label's icon resumes.
TEST_F(Controls, PauseShowsAPlayIconAndAPressOnItOrOnTheLabelResumes) {
    const auto icon = [&] { return h.Object("PauseButton Icon").Get<TextLabel>()->text; };
    const std::string pauseIcon = icon();
    // Each round begins and ends unpaused, so the first press always pauses and only the second
    // differs.
    for (const char* resume : {"PauseButton", "Pause Text", "Pause Icon"}) {
        SCOPED_TRACE(resume);
        Press("PauseButton");
        ASSERT_TRUE(Game().Paused());
        EXPECT_EQ(icon(), "\ue037") << "the play icon";
        Press(resume);
        EXPECT_FALSE(Game().Paused());
        EXPECT_EQ(icon(), pauseIcon);
        EXPECT_FLOAT_EQ(h.Object("PauseLabel").Position().y, 1.5f * 720);
    }
}

TEST_F(Controls, TheFinishSequenceRunsToItsEndWhilePaused) {
    // Started directly, without solving the board, so that the pause falls at the beginning of the
    // sequence.
    Game().StartCoroutine(Game().ShowFinishDialog());
    Press("PauseButton");
    h.StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(h.Object("FinishDialog").Position().y, 45);
    ExpectFinishedBoardInView(h);
}

TEST_F(Controls, BackKeyClosesTheSettingsDialogBeforeItLeaves) {
    Press("SettingsButton");
    h.StepSeconds(0.3f);
    ASSERT_TRUE(Game().SettingsVisible());
    // The first Back is spent on the dialog and leaves the scene alone; the second finds no dialog
    // open and loads the menu.
    h.Back();
    h.StepSeconds(0.3f);
    EXPECT_EQ(h.World().SceneName(), "GameScene");
    EXPECT_FALSE(Game().SettingsVisible());
    EXPECT_FLOAT_EQ(SettingsY(), -35) << "slid out";
    h.Back();
    h.Step();
    EXPECT_EQ(h.World().SceneName(), "MainScene");
}

TEST_F(Controls, SettingsSlidesInAndAPressMidWayReversesIt) {
    Press("SettingsButton");
    EXPECT_TRUE(Game().SettingsVisible());
    h.StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(SettingsY(), 35);
    Press("Settings Done");
    h.StepSeconds(0.08f);
    // SettingsVisible() tells where the dialog is heading, not where it is: it turns false at the
    // press, while y is still between 35 (in) and -35 (out).
    EXPECT_FALSE(Game().SettingsVisible());
    const float midway = SettingsY();
    EXPECT_GT(midway, -35);
    EXPECT_LT(midway, 35);
    Press("SettingsButton");  // back in before it was out
    EXPECT_TRUE(Game().SettingsVisible());
    h.StepSeconds(0.4f);
    EXPECT_FLOAT_EQ(SettingsY(), 35);
}

TEST_F(Controls, SlidersStoreAndApplyTheirVolumeEvenWhilePaused) {
    Press("SettingsButton");
    h.StepSeconds(0.3f);
    // The pause mutes both channels, so any volume heard below was set by a slider.
    Press("PauseButton");
    // Drag the music knob to the slider's left end.
    const Vec2 centre = h.ScreenOfUi("Music Slider");
    h.Drag(centre, centre - Vec2(400, 0), 4);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::MUSIC_VOLUME, 1), 0);
    EXPECT_FLOAT_EQ(Music().Volume(), 0);
    const Vec2 sound = h.ScreenOfUi("Sound Slider");
    // A tap at the slider's centre should store about half. The channel is then compared with the
    // stored value itself, not with 0.5.
    h.Tap(sound);
    const float v = Prefs::GetFloat(keys::SOUND_VOLUME, 1);
    EXPECT_NEAR(v, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(Effects().Volume(), v) << "the channel is audible again while paused";
    EXPECT_TRUE(Game().Paused());
}

TEST_F(Controls, HintTogglesThePicture) {
    // The picture starts out shown, so the first press hides it.
    Press("HintButton");
    EXPECT_FALSE(h.Object("Hint").ActiveSelf());
    Press("HintButton");
    EXPECT_TRUE(h.Object("Hint").ActiveSelf());
}

// Controls already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LeaveControls : public Controls, public ::testing::WithParamInterface<const char*> {};
TEST_P(LeaveControls, LoadTheMenuScene) {
    // Two of the three buttons belong to the finish dialog, so it is brought in and given time to
    // settle before the press.
    Game().StartCoroutine(Game().ShowFinishDialog());
    h.StepSeconds(2.0f);
    Press(GetParam());
    EXPECT_EQ(h.World().SceneName(), "MainScene");
}
INSTANTIATE_TEST_SUITE_P(Buttons, LeaveControls, ::testing::Values("Finish Menu", "Finish Next", "MenuButton"));

TEST_F(Controls, APressOnAControlPicksNoPieceUnderIt) {
    // A piece lying under the top bar is not picked through the button.
    Handle piece = player.PickablePanelPiece();
    const Vec2 button = h.ScreenOfUi("PauseButton");
    // The button's screen point is turned into a world point, so the piece really lies beneath the
    // spot pressed next.
    player.DragPieceTo(piece, Camera::Main()->ScreenToWorld({button.x, button.y, 0}));
    h.StepSeconds(0.3f);
    Press("PauseButton");
    EXPECT_FALSE(Game().CurrentPiece());
    EXPECT_TRUE(Game().Paused());
}

}  // namespace
