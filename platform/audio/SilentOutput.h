#pragma once
#include <AL/alc.h>

#include <memory>

namespace eng {

// An OpenAL loopback device with a thread that renders into nothing at the
// real-time rate. Used where no output device opens, so sources still play
// through and stop like on a speaker.
class SilentOutput {
public:
    static std::unique_ptr<SilentOutput> Open();
    ~SilentOutput();
    SilentOutput(const SilentOutput&) = delete;
    SilentOutput& operator=(const SilentOutput&) = delete;

    ALCdevice* Device() const;
    ALCcontext* Context() const;
    // While paused nothing is rendered: every voice holds where it is.
    void SetPaused(bool paused);

private:
    struct State;
    explicit SilentOutput(std::unique_ptr<State> s);
    std::unique_ptr<State> state;
};

}  // namespace eng
