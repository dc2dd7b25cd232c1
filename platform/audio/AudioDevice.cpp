/*
 * Keeps the process's one OpenAL output, a real device or a silent one, with opening, closing and
 * pausing done under a single mutex. Opening makes the context current and gives it a new
 * generation number, by which code holding OpenAL objects can tell whether their device is still
 * the open one. Paused and idle are separate flags, and either one holds the mixing. They may be
 * set before an output is open and take effect when one is activated; shutdown clears both.
 */
#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <AL/alext.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/MixerAttributes.h"
#include "platform/audio/MusicOutput.h"
#include "platform/audio/SilentOutput.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

// Either a real device with its context, or the silent output.
struct OpenOutput {
    // A null context means nothing is open. With a silent output, these two pointers are borrowed
    // from it and must not be closed here.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unique_ptr<SilentOutput> silent;
};

// Not recursive: the helpers below expect the caller to hold it and must not lock it again.
std::mutex& DeviceMutex() {
    static std::mutex m;
    return m;
}
OpenOutput& Output() {
    static OpenOutput output;
    return output;
}
// Zero while no output is open. Atomic, so IsOpen and Generation can read it without the mutex.
std::atomic<uint64_t> currentGeneration{0};
// Keeps counting across shutdowns: the first output gets 1, closing sets the current number to 0,
// and the next output gets 2, so a stamp of 1 never matches again.
uint64_t lastGeneration = 0;
bool outputPaused = false;
bool outputIdle = false;

// Pauses the mixing of a device: the silent output's thread, or a real device through
// ALC_SOFT_pause_device. A device without the extension plays on (logged once).
void ApplyPause(OpenOutput& out, bool paused) {
    // With nothing open the flags alone remember the request, and Activate applies it later.
    if (!out.context) return;
    if (out.silent) {
        out.silent->SetPaused(paused);
        return;
    }
    static bool reported = false;
    if (alcIsExtensionPresent(out.device, "ALC_SOFT_pause_device") != ALC_TRUE) {
        if (!reported) LogError("Audio: the output can't pause; sound plays on while the game is out of sight");
        reported = true;
        return;
    }
    // Extension functions are looked up by name at run time; one that is not found is not called.
    const auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(out.device, "alcDevicePauseSOFT"));
    const auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(out.device, "alcDeviceResumeSOFT"));
    if (paused && pause) pause(out.device);
    if (!paused && resume) resume(out.device);
}

std::string DeviceName(ALCdevice* device) {
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    return name ? name : "unnamed";
}

bool OpenDefault(OpenOutput& out) {
    out.device = alcOpenDevice(nullptr);
    if (!out.device) return false;
    const std::vector<ALCint> attributes = MixerAttributes(out.device);
    out.context = alcCreateContext(out.device, attributes.data());
    if (!out.context) {
        // Leaves the output empty again, so that the caller can fall back to the silent one.
        alcCloseDevice(out.device);
        out.device = nullptr;
        return false;
    }
    return true;
}

bool OpenSilent(OpenOutput& out, SilentOutput::Pace pace) {
    out.silent = SilentOutput::Open(pace);
    if (!out.silent) return false;
    out.device = out.silent->Device();
    out.context = out.silent->Context();
    return true;
}

void CloseOutput(OpenOutput& out) {
    if (!out.context) return;
    // A context must not be current when it is destroyed, so it is released first for both kinds
    // of output.
    alcMakeContextCurrent(nullptr);
    if (out.silent) {
        out.silent.reset();  // owns its device and context
    } else if (out.device) {
        alcDestroyContext(out.context);
        alcCloseDevice(out.device);
    }
    // Back to a null context, which lets a later Init open a new output.
    out = OpenOutput{};
}

bool Activate(OpenOutput& out) {
    if (alcMakeContextCurrent(out.context) != ALC_TRUE) {
        LogError("Audio: cannot make the OpenAL context current");
        CloseOutput(out);
        return false;
    }
    currentGeneration = ++lastGeneration;
    // A new output starts out mixing, so a hold requested earlier is applied to it now.
    if (outputPaused || outputIdle) ApplyPause(out, true);
    return true;
}

}  // namespace

bool AudioDevice::Init() {
    std::lock_guard lock(DeviceMutex());
    OpenOutput& out = Output();
    // An output that is already open is kept, whichever kind it is; a silent one opened first is
    // not replaced by a real device.
    if (out.context) return true;
    if (OpenDefault(out)) {
        LogInfo("Audio: playing on " + DeviceName(out.device));
        return Activate(out);
    }
    LogError("Audio: no default output device; falling back to silent output");
    if (OpenSilent(out, SilentOutput::Pace::RealTime)) return Activate(out);
    LogError("Audio: no output at all; sound stays off");
    return false;
}

namespace {

bool InitSilentPaced(SilentOutput::Pace pace) {
    std::lock_guard lock(DeviceMutex());
    OpenOutput& out = Output();
    if (out.context) return true;
    if (OpenSilent(out, pace)) return Activate(out);
    LogError("Audio: no silent output; sound stays off");
    return false;
}

}  // namespace

bool AudioDevice::InitSilent() { return InitSilentPaced(SilentOutput::Pace::RealTime); }

bool AudioDevice::InitStepped() { return InitSilentPaced(SilentOutput::Pace::Stepped); }

void AudioDevice::Advance(double seconds) {
    std::lock_guard lock(DeviceMutex());
    OpenOutput& out = Output();
    // A real device keeps its own time, so only a silent output is advanced.
    if (!out.silent || seconds <= 0) return;
    // Adding 0.5 rounds to the nearest whole sample frame: 99.6 becomes 100 instead of being cut
    // to 99.
    out.silent->Render(static_cast<int64_t>(seconds * SilentOutput::kRate + 0.5));
}

void AudioDevice::Shutdown() {
    // Music is disabled while the device is still open, and before the mutex is taken.
    MusicOutput::Disable();
    std::lock_guard lock(DeviceMutex());
    // Zeroed before closing, so readers without the lock see the output as closed before its
    // context goes.
    currentGeneration = 0;
    outputPaused = false;
    outputIdle = false;
    CloseOutput(Output());
}

bool AudioDevice::IsOpen() { return currentGeneration != 0; }

namespace {

// Pauses or resumes the output when what it should do changes; the caller holds the mutex.
void Hold(bool& flag, bool value) {
    // The device hears only of changes in the combined state. If it is paused and then also
    // becomes idle, nothing is sent; clearing the pause then leaves it held until idle is cleared
    // too.
    const bool before = outputPaused || outputIdle;
    flag = value;
    const bool after = outputPaused || outputIdle;
    if (after != before) ApplyPause(Output(), after);
}

}  // namespace

void AudioDevice::SetPaused(bool paused) {
    // Music is told on every call, even when the flag does not change, and outside the mutex.
    // SetIdle does not tell it.
    MusicOutput::SetPaused(paused);
    std::lock_guard lock(DeviceMutex());
    Hold(outputPaused, paused);
}

void AudioDevice::SetIdle(bool idle) {
    std::lock_guard lock(DeviceMutex());
    Hold(outputIdle, idle);
}

bool AudioDevice::Idle() {
    std::lock_guard lock(DeviceMutex());
    return outputIdle;
}

bool AudioDevice::Mixing() {
    std::lock_guard lock(DeviceMutex());
    // Needs an open output as well as both flags clear, so it is false before Init and after
    // Shutdown.
    return currentGeneration != 0 && !outputPaused && !outputIdle;
}

bool AudioDevice::Paused() {
    std::lock_guard lock(DeviceMutex());
    return outputPaused;
}

uint64_t AudioDevice::Generation() { return currentGeneration; }

}  // namespace eng
