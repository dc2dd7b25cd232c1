#include "platform/audio/AudioSource.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MixerAttributes.h"
#include "platform/audio/SoundStreamReader.h"
#include "platform/audio/StreamQueue.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

// The neutral value for std::min: a source that needs no refill never shortens the wait.
constexpr double NO_REFILL = std::numeric_limits<double>::infinity();

// The sources that stream or wait to, for the frame's refill.
std::vector<AudioSource*>& Streamers() {
    // The pointers are not owning, so a source has to leave the list before it dies; its
    // destructor sees to that.
    static std::vector<AudioSource*> sources;
    return sources;
}

void ListStreamer(AudioSource* source) {
    auto& all = Streamers();
    if (std::find(all.begin(), all.end(), source) == all.end()) all.push_back(source);
}

void UnlistStreamer(AudioSource* source) { std::erase(Streamers(), source); }

// Every source, to tell whether anything at all is heard.
std::vector<const AudioSource*>& AllSources() {
    static std::vector<const AudioSource*> sources;
    return sources;
}

// How long after an effect's last sample is due the loop looks whether it has ended: the mixer
// stops a voice once it has mixed it, a period or so after.
constexpr double EFFECT_END_MARGIN = 0.05;

}  // namespace

AudioSource::AudioSource(int oneShotVoices)
    : pool(static_cast<size_t>(std::clamp(oneShotVoices, 1, kMaxVoices))) {
    AllSources().push_back(this);
}

AudioSource::~AudioSource() {
    std::erase(AllSources(), this);
    UnlistStreamer(this);
    track.reset();
    Release(main);
    for (auto& voice : pool) Release(voice);
}

bool AudioSource::Live(const Voice& voice) const {
    return voice.source != 0 && voice.generation == AudioDevice::Generation();
}

// Makes the voice's OpenAL source if needed; a handle from a closed device is
// dropped, since that device took it along.
bool AudioSource::Ready(Voice& voice) {
    if (Live(voice)) return true;
    // This also lets go of the clip or stream the dead voice still held.
    voice = Voice{};
    const uint64_t generation = AudioDevice::Generation();
    if (generation == 0) return false;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        LogError("Audio: OpenAL has no more voices");
        return false;
    }
    MakeFlatVoice(source);
    // SetVolume and SetPitch reach only voices that exist, so a new one has to pick up the current
    // values here.
    alSourcef(source, AL_GAIN, EffectiveGain());
    alSourcef(source, AL_PITCH, pitch);
    voice.source = source;
    voice.generation = generation;
    return true;
}

// Stopped and detached, so the clip's buffer or the stream's buffers may go.
void AudioSource::Silence(Voice& voice) {
    // The order matters: OpenAL won't delete a buffer that is still attached to a source, and
    // dropping the clip may delete its buffer.
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    voice.clip.reset();
    voice.stream.reset();
}

void AudioSource::Release(Voice& voice) {
    // A source from a closed device is forgotten without a delete, since its number may now belong
    // to another voice.
    if (voice.source != 0 && voice.generation == AudioDevice::Generation()) {
        Silence(voice);
        alDeleteSources(1, &voice.source);
    }
    voice = Voice{};
}

template <class F>
void AudioSource::ForEachLive(F&& f) {
    if (Live(main)) f(main);
    for (auto& voice : pool) {
        if (Live(voice)) f(voice);
    }
}

void AudioSource::Start(Voice& voice, const std::shared_ptr<AudioClip>& clip, bool loop) {
    const ALuint buffer = clip->Buffer();
    if (buffer == 0 || !Ready(voice)) return;
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    voice.clip = clip;  // the buffer must outlive its use by this voice
    voice.startedAt = ++starts;
    alSourcePlay(voice.source);
    WakeIfHeard();
}

bool AudioSource::HeardOnMixer(bool waitingHeard) const {
    if (EffectiveGain() <= 0) return false;
    // A stream waiting to start is heard where it will play, once it may start.
    if (waiting && waitingHeard && !MusicOutput::Enabled()) return true;
    if (main.stream || Playing(main)) return true;
    return std::any_of(pool.begin(), pool.end(), [this](const Voice& v) { return Playing(v); });
}

bool AudioSource::HeardOnMusicOutput(bool waitingHeard) const {
    if (EffectiveGain() <= 0) return false;
    return (waiting && waitingHeard && MusicOutput::Enabled()) || (track && !track->Ended());
}

double AudioSource::EffectEndsWithin() const {
    if (EffectiveGain() <= 0) return NO_REFILL;
    double last = -1;
    auto look = [&](const Voice& voice) {
        if (voice.stream || !voice.clip || !Playing(voice)) return;
        ALint looping = AL_FALSE;
        alGetSourcei(voice.source, AL_LOOPING, &looping);
        if (looping == AL_TRUE) return;  // heard until stopped, and stopping it is a frame's own doing
        ALfloat played = 0;
        alGetSourcef(voice.source, AL_SEC_OFFSET, &played);
        last = std::max(last, std::max(0.0, static_cast<double>(voice.clip->Length() - played) / pitch));
    };
    look(main);
    for (const auto& voice : pool) look(voice);
    return last < 0 ? NO_REFILL : last + EFFECT_END_MARGIN;
}

// A stream still waiting wakes its output when it starts.
void AudioSource::WakeIfHeard() const {
    if (HeardOnMixer(false)) AudioDevice::SetIdle(false);
    if (HeardOnMusicOutput(false)) MusicOutput::SetIdle(false);
}

bool AudioSource::Playing(const Voice& voice) const {
    if (!Live(voice)) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

AudioSource::Voice& AudioSource::PickOneShotVoice() {
    // Voices not made yet count as idle, so the pool gains OpenAL sources only as sounds overlap.
    auto idle = std::find_if(pool.begin(), pool.end(), [this](const Voice& v) { return !Playing(v); });
    if (idle != pool.end()) return *idle;
    // With every voice busy and start numbers 4, 2 and 7, the voice numbered 2 is cut.
    return *std::min_element(pool.begin(), pool.end(),
                             [](const Voice& a, const Voice& b) { return a.startedAt < b.startedAt; });
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) return;
    Start(PickOneShotVoice(), clip, false);
}

void AudioSource::Play(const std::shared_ptr<AudioClip>& clip, bool loop) {
    waiting.reset();
    track.reset();
    if (Live(main)) Silence(main);
    if (clip) Start(main, clip, loop);
}

void AudioSource::Stream(const std::string& path, bool loop) {
    track.reset();
    if (Live(main)) Silence(main);
    waiting = std::make_unique<WaitingStream>(WaitingStream{path, loop});
    ListStreamer(this);
}

void AudioSource::Stop() {
    waiting.reset();
    track.reset();
    ForEachLive([](Voice& voice) { Silence(voice); });
}

void AudioSource::StartStream() {
    const auto asked = std::move(waiting);
    std::string error;
    auto reader = SoundStreamReader::Open(asked->path, asked->loop, error);
    if (reader) track = MusicOutput::Play(reader, EffectiveGain());
    if (track) {
        if (Live(main)) Silence(main);
        main.startedAt = ++starts;
        WakeIfHeard();
    } else if (reader && Ready(main)) {
        alSourceStop(main.source);
        alSourcei(main.source, AL_BUFFER, 0);
        alSourcei(main.source, AL_LOOPING, AL_FALSE);  // the queue loops, not the source
        main.stream = StreamQueue::Start(std::move(reader), main.source, error);
        main.startedAt = ++starts;
        WakeIfHeard();
    }
    if (!main.stream && !track && !error.empty()) LogError("Audio: cannot stream '" + asked->path + "': " + error);
    streamPath = asked->path;
    streamLoops = asked->loop;
}

void AudioSource::EndTrack() {
    if (!track->Error().empty()) LogError("Audio: '" + streamPath + "' stops streaming: " + track->Error());
    track.reset();
}

void AudioSource::EndStream() {
    // Runs for a normal end as well as a failure, so only a non-empty error is logged. It is read
    // before Silence destroys the stream.
    if (!main.stream->Error().empty())
        LogError("Audio: '" + streamPath + "' stops streaming: " + main.stream->Error());
    Silence(main);
}

double AudioSource::ServiceStream(bool mayStart) {
    if (waiting) {
        if (!mayStart) return 0;
        StartStream();
    }
    if (track && track->Ended()) EndTrack();
    if (track) return NO_REFILL;  // decoded on the music's output as it plays: the loop never wakes for it
    if (main.stream && !Live(main)) main.stream.reset();  // its device is gone, and its buffers with it
    if (main.stream && !main.stream->Refill(main.source)) EndStream();
    if (!main.stream) {
        UnlistStreamer(this);
        return NO_REFILL;
    }
    // A paused or idle output plays nothing, so nothing runs out.
    return AudioDevice::Mixing() ? StreamQueue::kRefillSeconds : NO_REFILL;
}

double AudioSource::ServiceStreams(bool mayStart) {
    double within = NO_REFILL;
    const std::vector<AudioSource*> sources = Streamers();  // a source may leave the list as it is served
    for (AudioSource* source : sources) within = std::min(within, source->ServiceStream(mayStart));
    return std::min(within, SettleOutput(mayStart));
}

// Lets the output sleep while nothing is heard; while effects play, asks to be called again
// once the last of them has ended, not before.
double AudioSource::SettleOutput(bool mayStart) {
    const auto& all = AllSources();
    // Before streams may start (the first frame), nothing is opened for them.
    AudioDevice::SetIdle(std::none_of(all.begin(), all.end(), [mayStart](const AudioSource* s) { return s->HeardOnMixer(mayStart); }));
    MusicOutput::SetIdle(
        std::none_of(all.begin(), all.end(), [mayStart](const AudioSource* s) { return s->HeardOnMusicOutput(mayStart); }));
    double last = -1;
    for (const AudioSource* source : all) {
        const double ends = source->EffectEndsWithin();
        if (std::isfinite(ends)) last = std::max(last, ends);
    }
    return last < 0 ? NO_REFILL : last;
}

AudioSource::StreamState AudioSource::Streaming() const {
    StreamState state;
    state.waiting = waiting != nullptr;
    if (track) {
        state.streaming = !track->Ended();
        state.ownOutput = true;
        state.heldBytes = track->HeldBytes();
        state.framesDecoded = track->FramesDecoded();
        state.loops = track->Loops();
        return state;
    }
    if (!main.stream || !Live(main)) return state;
    state.streaming = true;
    ALint queued = 0;
    alGetSourcei(main.source, AL_BUFFERS_QUEUED, &queued);
    state.queuedBuffers = queued;
    state.heldBytes = main.stream->HeldBytes();
    state.framesDecoded = main.stream->FramesDecoded();
    state.loops = main.stream->Loops();
    return state;
}

void AudioSource::SetVolume(float value) {
    // NaN is caught first because std::clamp would pass it through. Otherwise 1.5 becomes 1 and
    // -0.2 becomes 0.
    volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    ApplyGain();
}

void AudioSource::SetPitch(float value) {
    pitch = std::isnan(value) ? 1.0f : std::clamp(value, kMinPitch, kMaxPitch);
    ApplyPitch();
}

void AudioSource::SetMute(bool mute) {
    // The volume is untouched: at 0.4, muting sends a gain of 0 and unmuting sends 0.4 again.
    muted = mute;
    ApplyGain();
}

void AudioSource::ApplyGain() {
    const float gain = EffectiveGain();
    if (track) track->SetGain(gain);
    ForEachLive([gain](Voice& voice) { alSourcef(voice.source, AL_GAIN, gain); });
    WakeIfHeard();
}

// A track on the music's output keeps its own pitch.
void AudioSource::ApplyPitch() {
    const float value = pitch;
    ForEachLive([value](Voice& voice) { alSourcef(voice.source, AL_PITCH, value); });
}

int AudioSource::PlayingVoices() const {
    int count = Playing(main) || (track && !track->Ended()) ? 1 : 0;
    for (const auto& voice : pool) count += Playing(voice) ? 1 : 0;
    return count;
}

std::vector<AudioSource::VoiceState> AudioSource::Voices() const {
    std::vector<VoiceState> states;
    auto read = [&](const Voice& voice) {
        if (!Live(voice)) return;
        VoiceState s;
        ALint looping = AL_FALSE;
        alGetSourcei(voice.source, AL_LOOPING, &looping);
        alGetSourcef(voice.source, AL_GAIN, &s.gain);
        alGetSourcef(voice.source, AL_PITCH, &s.pitch);
        ALint direct = AL_FALSE;
        if (alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE)
            alGetSourcei(voice.source, AL_DIRECT_CHANNELS_SOFT, &direct);
        s.unpanned = direct == AL_TRUE;
        s.looping = looping == AL_TRUE || (voice.stream && streamLoops);
        s.playing = Playing(voice);
        states.push_back(s);
    };
    if (track) {
        VoiceState s;
        s.playing = !track->Ended();
        s.looping = streamLoops;
        s.gain = track->Gain();
        s.pitch = 1;
        s.unpanned = true;
        states.push_back(s);
    } else {
        read(main);
    }
    for (const auto& voice : pool) read(voice);
    return states;
}

}  // namespace eng
