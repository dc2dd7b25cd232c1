#pragma once

// What the menu's message dialog (the scene's "ConnectionDialog") says, by cause.
struct MenuMessage {
    const char* icon;  // a glyph of the icon font
    const char* title;
    const char* text;
};

// No answer from the server and nothing cached.
inline constexpr MenuMessage NO_CONNECTION = {
    "\xee\x99\x88", "No connection",
    "The pictures could not be loaded. Check your network and choose a category to try again."};
// The server answered, but with an error or an answer that broke off.
inline constexpr MenuMessage SERVER_TROUBLE = {
    "\xee\x80\x80", "Server trouble", "The picture server is not answering properly. Try again later."};
// The server answered, with nothing in it.
inline constexpr MenuMessage NO_PICTURES = {
    "\xee\x8f\xb4", "No pictures here",
    "The server has no pictures for this category right now. Choose another category."};
// Play with a picture whose file is not on this device (or does not decode).
inline constexpr MenuMessage PICTURE_MISSING = {
    "\xee\x8e\xad", "Picture not ready",
    "This picture is not on this device yet. Wait until it shows, or choose another one."};
// The settings store cannot be written (a read-only folder, a full disk): said once a run.
inline constexpr MenuMessage SAVING_OFF = {
    "\xee\x80\x82", "Progress not saved",
    "This device's storage cannot be written right now, so your times and puzzles are not being saved."};
// A photo the player dropped or picked that the game cannot use.
inline constexpr MenuMessage PHOTO_REFUSED = {
    "\xee\x8e\xad", "Photo not added",
    "Only JPEG and PNG photos of up to 32 MB can be added, and this file could not be read as one."};
