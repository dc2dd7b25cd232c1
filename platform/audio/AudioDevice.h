#pragma once
#include <cstdint>

namespace eng {

// The one OpenAL output of the game. Everything else in platform/audio works
// without it (as silent no-ops), so a machine with no sound card still runs.
class AudioDevice {
public:
    // Opens the default output; if there is none, a silent output that still
    // advances time (so clips start and finish as they would when heard).
    // False only when not even that could be made; the API then stays silent.
    static bool Init();
    // The silent output alone, e.g. for a muted or headless run.
    static bool InitSilent();
    // A silent output that plays only as far as Advance says: sound time stepped like the
    // game's virtual clock, so what streams and finishes can be followed frame by frame.
    static bool InitStepped();
    // Plays `seconds` of a stepped output (nothing while paused); a no-op on any other output.
    static void Advance(double seconds);
    // Closes the music's own output too.
    static void Shutdown();
    static bool IsOpen();

    // Holds every voice where it is, music and effects alike (the game is out of sight), or
    // lets them go on; the music's own output (MusicOutput) with them. Stays set over a reopened
    // device; Shutdown clears it.
    static void SetPaused(bool paused);
    static bool Paused();

    // Nothing audible plays (every voice stopped or at volume 0): the output stops mixing, so
    // its thread sleeps, until a voice is heard again. Independent of SetPaused.
    static void SetIdle(bool idle);
    static bool Idle();
    // Whether the output mixes now: neither paused nor idle.
    static bool Mixing();

    // Changes on every Init that opens a device and is 0 while closed. OpenAL
    // names made under one value are dead under any other.
    static uint64_t Generation();
};

}  // namespace eng
