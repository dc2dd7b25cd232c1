/*
 * Checks the order, equality and removal of sound handlers, and what happens when the list changes
 * while a sound is being raised. Listeners write each call as a line into a shared vector, and the
 * tests compare that with the exact sequence expected. The last test changes the list from several
 * threads and looks only at the list, without calling the handlers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EngineContext.h"
#include "sound/EventManager.h"

namespace {

// Writes "<id>:<name>:<pinch>" for each call it gets.
struct Listener {
    std::string id;
    // Not owned; the vector must outlive the listener.
    std::vector<std::string>* calls;
    std::function<void()> onCall;  // extra work done inside the raise

    // The line is written before onCall runs, so it stands whatever the extra work does to the
    // list. The stream drops trailing zeros: 1.0f is written as 1 and 0.5f as 0.5, which is the
    // form the expected strings use.
    void Hear(const std::string& name, float pinch) {
        std::ostringstream line;
        line << id << ':' << name << ':' << pinch;
        calls->push_back(line.str());
        if (onCall) onCall();
    }
    // Has the signature of Hear, so that two handlers can differ in nothing but the method.
    void Other(const std::string&, float) {}

    // The handler refers to this object by address, so a listener must not be moved or copied
    // elsewhere between subscribing and unsubscribing.
    SoundEvent Handler() { return EventManager::Bind<&Listener::Hear>(this); }
};

// A free function has no object to carry its vector, so it finds it here. Must be set before
// FreeHandler can be called.
std::vector<std::string>* freeCalls = nullptr;
void FreeHandler(const std::string& name, float) { freeCalls->push_back("free:" + name); }

class EventManagerTest : public ::testing::Test {
protected:
    std::vector<std::string> calls;
    Listener a{"a", &calls, {}};
    Listener b{"b", &calls, {}};
    Listener c{"c", &calls, {}};
};

TEST_F(EventManagerTest, RaiseWithNoHandlersDoesNothing) {
    EventManager::Sound("touch", 1.0f);
    EXPECT_TRUE(EventManager::Handlers()->empty());
    // The second half covers a list that was filled and emptied again. Each Handler() call makes a
    // new value, so removal has to go by equality.
    EventManager::Subscribe(a.Handler());
    EventManager::Unsubscribe(a.Handler());
    EventManager::Sound("touch", 1.0f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, HandlersRunInSubscriptionOrderWithTheArguments) {
    // Subscribed as b, a, c so that an order sorted by listener would be noticed.
    EventManager::Subscribe(b.Handler());
    EventManager::Subscribe(a.Handler());
    EventManager::Subscribe(c.Handler());
    EventManager::Subscribe(a.Handler());  // twice subscribed, twice called
    EventManager::Sound("drop4", 0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:drop4:0.5", "a:drop4:0.5", "c:drop4:0.5", "a:drop4:0.5"}));
}

TEST_F(EventManagerTest, FreeFunctionsCanListenToo) {
    std::vector<std::string> heard;
    freeCalls = &heard;
    EventManager::Subscribe(EventManager::Bind<&FreeHandler>());
    EventManager::Sound("win", 1.0f);
    EventManager::Unsubscribe(EventManager::Bind<&FreeHandler>());
    EventManager::Sound("win", 1.0f);
    EXPECT_EQ(heard, std::vector<std::string>{"free:win"});
}

TEST_F(EventManagerTest, HandlersAreEqualForTheSameObjectAndOperation) {
    EXPECT_EQ(EventManager::Bind<&Listener::Hear>(&a), EventManager::Bind<&Listener::Hear>(&a));
    EXPECT_NE(EventManager::Bind<&Listener::Hear>(&a), EventManager::Bind<&Listener::Hear>(&b));
    EXPECT_NE(EventManager::Bind<&Listener::Hear>(&a), EventManager::Bind<&Listener::Other>(&a));
}

// The order of what is left tells which entry went: "aba" without its last a is "ab", while
// removing the first would leave "ba". Removing a handler that is not there, as with "ab" and c,
// or from an empty list, changes nothing.
TEST_F(EventManagerTest, UnsubscribeRemovesOnlyTheLastEqualEntry) {
    struct Case {
        std::string subscribed;  // one letter a handler
        char removed;
        std::string left;
    };
    const Case cases[] = {
        {"aba", 'a', "ab"}, {"abb", 'b', "ab"}, {"bab", 'a', "bb"}, {"ab", 'c', "ab"},
        {"a", 'a', ""},     {"", 'a', ""},      {"aaa", 'a', "aa"},
    };
    auto handler = [&](char id) { return id == 'a' ? a.Handler() : id == 'b' ? b.Handler() : c.Handler(); };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.subscribed + " - " + k.removed);
        eng::EngineContext game;  // each case starts on an empty list
        for (char id : k.subscribed) EventManager::Subscribe(handler(id));
        EventManager::Unsubscribe(handler(k.removed));
        std::vector<SoundEvent> expected;
        for (char id : k.left) expected.push_back(handler(id));
        EXPECT_EQ(*EventManager::Handlers(), expected);
    }
}

// A raise goes through the list as it was at its start. So b, removed while a is being called,
// still hears "first" and is gone only for "second".
TEST_F(EventManagerTest, AHandlerUnsubscribedDuringARaiseIsStillCalledInIt) {
    a.onCall = [this] { EventManager::Unsubscribe(b.Handler()); };
    EventManager::Subscribe(a.Handler());
    EventManager::Subscribe(b.Handler());
    EventManager::Sound("first", 1.0f);
    EventManager::Sound("second", 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:first:1", "b:first:1", "a:second:1"}));
}

// Removing the entry now being called must not make the raise skip the one after it: b still hears
// "first".
TEST_F(EventManagerTest, AHandlerMayUnsubscribeItself) {
    a.onCall = [this] { EventManager::Unsubscribe(a.Handler()); };
    EventManager::Subscribe(a.Handler());
    EventManager::Subscribe(b.Handler());
    EventManager::Sound("first", 1.0f);
    EventManager::Sound("second", 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:first:1", "b:first:1", "b:second:1"}));
}

TEST_F(EventManagerTest, AHandlerAddedDuringARaiseIsFirstCalledInTheNext) {
    a.onCall = [this] {
        EventManager::Subscribe(c.Handler());
        a.onCall = nullptr;
    };
    EventManager::Subscribe(a.Handler());
    EventManager::Sound("first", 1.0f);
    EventManager::Sound("second", 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:first:1", "a:second:1", "c:second:1"}));
}

// Many threads change the list at once while another raises; no change may
// be lost and every raise must see a whole list.
TEST_F(EventManagerTest, ConcurrentChangesAreNeverLost) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 300;
    // Sized up front, because the listeners keep pointers to its elements.
    std::vector<std::vector<std::string>> sinks(kThreads);
    std::vector<std::vector<Listener>> listeners(kThreads);
    // All listeners are in place before a thread starts. Growing a vector moves its elements,
    // which would change the addresses their handlers are compared by.
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) listeners[t].push_back({std::to_string(t), &sinks[t], {}});
    }
    std::atomic<bool> done{false};
    std::atomic<int> raises{0};
    // The loop tests done at its end, so the list is read at least once even if the workers finish
    // first, and the count checked at the bottom cannot be zero.
    std::thread raiser([&] {
        // Only size is read here; handlers are not called from this thread.
        do {
            const auto list = EventManager::Handlers();
            EXPECT_LE(list->size(), static_cast<size_t>(kThreads * kPerThread));
            ++raises;
        } while (!done);
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (auto& l : listeners[t]) EventManager::Subscribe(l.Handler());
            // Removes the even entries, 150 of each thread's 300, so 8 * 150 = 1200 must be left.
            for (int i = 0; i < kPerThread; i += 2) EventManager::Unsubscribe(listeners[t][i].Handler());
        });
    }
    for (auto& w : workers) w.join();
    // Set only after the workers are joined, so the reader keeps going for as long as they change
    // the list.
    done = true;
    raiser.join();

    const auto list = EventManager::Handlers();
    ASSERT_EQ(list->size(), static_cast<size_t>(kThreads * kPerThread / 2));
    for (int t = 0; t < kThreads; ++t) {
        auto previous = list->begin();
        for (int i = 0; i < kPerThread; ++i) {
            const auto found = std::find(list->begin(), list->end(), listeners[t][i].Handler());
            EXPECT_EQ(found != list->end(), i % 2 == 1);
            if (found == list->end()) continue;
            EXPECT_GE(found, previous);  // each thread's entries keep their order
            previous = found;
        }
    }
    EXPECT_GT(raises.load(), 0);
}

}  // namespace
