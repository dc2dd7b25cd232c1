#pragma once
#include <string>

// The settings-store keys of the whole game, spelled once.
namespace keys {
inline const std::string IMAGE = "image";
// The chosen picture's author and licence (config/ChosenCredit.h).
inline const std::string IMAGE_CREDIT = "imagecredit";
inline const std::string SIZE = "size";
inline const std::string SOUND_VOLUME = "soundvolume";
inline const std::string MUSIC_VOLUME = "musicvolume";
inline const std::string LAST_CAT = "LastCat";
inline const std::string RUNS = "Runs";
inline const std::string RATED = "Rated";
inline const std::string ADS_COUNTER = "AdsCounter";
inline const std::string UID = "UID";
// The puzzles in progress, oldest first (config/StoredGames.h).
inline const std::string STORED_GAMES = "StoredGames";
// The player's own pictures, newest first (catalogue/MyPictures.h).
inline const std::string MY_PICTURES = "MyPictures";
// The picture of the last puzzle started, for the menu to frame on its return.
inline const std::string LAST_PICTURE = "LastPicture";
// Ways to play: no clock on screen (1), the tray's edge pieces first (1).
inline const std::string RELAXED = "Relaxed";
inline const std::string EDGES_FIRST = "EdgesFirst";
// The text size of the menus, dialogs and the puzzle's controls, in percent (config/UiScale.h).
inline const std::string UI_SCALE = "UiScale";

// Picture key, "Time", piece count in decimal digits.
inline std::string BestTime(const std::string& pictureKey, int pieceCount) {
    return pictureKey + "Time" + std::to_string(pieceCount);
}

// Picture key, "Progress", piece count: the puzzle in progress at that count.
inline std::string Progress(const std::string& pictureKey, int pieceCount) {
    return pictureKey + "Progress" + std::to_string(pieceCount);
}
}  // namespace keys
