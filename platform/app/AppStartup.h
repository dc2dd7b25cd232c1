#pragma once
#include "platform/app/AppRunner.h"

namespace eng {

class SettingsStore;

// The start-up and shut-down both frame loops share: the desktop's (a start-up thread beside
// the window) and the browser's (the same steps in the first callbacks of its loop).

// Opens the sound output and the settings store in the data folder, and attaches the store to Prefs.
void OpenAppServices(SettingsStore& store);
// The settings store alone (the desktop opens the sound output after the first frame).
void OpenSettingsStore(SettingsStore& store);
// Lets the game prepare its first scene: nothing that needs the window or the renderer.
void PrepareAppFirstScene(const AppOptions& options);
// Finishes the jobs and requests and closes what OpenAppServices opened.
void CloseAppServices(SettingsStore& store);

}  // namespace eng
