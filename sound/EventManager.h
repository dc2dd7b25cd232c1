#pragma once
#include <memory>
#include <string>
#include <vector>

// A sound handler: an object and one of its operations. Two handlers are equal
// when both are the same, so the one that subscribed can unsubscribe.
struct SoundEvent {
    void* target = nullptr;
    void (*call)(void* target, const std::string& name, float pinch) = nullptr;

    void operator()(const std::string& name, float pinch) const { call(target, name, pinch); }
    bool operator==(const SoundEvent&) const = default;
};

// Game code raises named sounds here; whoever plays them listens. The handler
// list is immutable and swapped whole on every change, so a raise walks the
// list as it was when the raise began: a handler removed meanwhile is still
// called this time, one added meanwhile first the next time.
class EventManager {
public:
    using SoundEvent = ::SoundEvent;
    using HandlerList = std::shared_ptr<const std::vector<SoundEvent>>;

    // SoundEvent for `obj->Method(name, pinch)`.
    template <auto Method, class T>
    static SoundEvent Bind(T* obj) {
        return SoundEvent{const_cast<void*>(static_cast<const void*>(obj)),
                          [](void* target, const std::string& name, float pinch) {
                              (static_cast<T*>(target)->*Method)(name, pinch);
                          }};
    }
    // SoundEvent for a free function `Function(name, pinch)`.
    template <auto Function>
    static SoundEvent Bind() {
        return SoundEvent{nullptr,
                          [](void*, const std::string& name, float pinch) { Function(name, pinch); }};
    }

    // Appends to the end of OnSoundEvent. A null handler is ignored.
    static void Subscribe(SoundEvent handler);
    // Removes the last entry equal to `handler`; nothing if there is none.
    static void Unsubscribe(SoundEvent handler);
    // Calls every handler of OnSoundEvent in subscription order.
    static void Sound(const std::string& name, float pinch);
    // The current list of OnSoundEvent (never null).
    static HandlerList Handlers();
};
