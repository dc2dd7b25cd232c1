#include "platform/scene/AudioSourcePart.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/resources/Resources.h"

namespace eng {
namespace {

std::vector<AudioSourcePart*>& Waiting() {
    static std::vector<AudioSourcePart*> parts;
    return parts;
}

// Loads of parts that went away before their clip was ready finish here, so
// that destroying a part never waits for a decode.
std::vector<std::future<std::shared_ptr<AudioClip>>>& Orphans() {
    static std::vector<std::future<std::shared_ptr<AudioClip>>> orphans;
    return orphans;
}

bool Ready(const std::future<std::shared_ptr<AudioClip>>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

AudioSourcePart::AudioSourcePart(int voices) : source(voices) {}

AudioSourcePart::~AudioSourcePart() {
    auto& list = Waiting();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (pending.valid()) Orphans().push_back(std::move(pending));
}

void AudioSourcePart::LoadInBackground(const std::string& path) {
    pending = std::async(std::launch::async, [path] { return Resources::LoadClip(path); });
    Waiting().push_back(this);
}

void AudioSourcePart::Wake() {
    awake = true;
    if (!pending.valid() && playOnAwake && clip) source.Play(clip, loop);
}

void AudioSourcePart::FinishLoading() {
    clip = pending.get();
    if (awake && playOnAwake && clip) source.Play(clip, loop);
}

void AudioSourcePart::PollPending() {
    auto& orphans = Orphans();
    orphans.erase(std::remove_if(orphans.begin(), orphans.end(), [](const auto& f) { return Ready(f); }), orphans.end());
    auto& list = Waiting();
    for (size_t i = 0; i < list.size();) {
        AudioSourcePart* part = list[i];
        if (Ready(part->pending)) {
            list.erase(list.begin() + static_cast<long>(i));
            part->FinishLoading();
        } else {
            ++i;
        }
    }
}

}  // namespace eng
