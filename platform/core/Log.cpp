/*
 * Sends each log line first to the live captures and then to SDL. Captures enter a process-wide
 * list on construction and leave it on destruction, so the list holds only live objects. Locks are
 * taken in one order: the list's, then a capture's own.
 */
#include "platform/core/Log.h"

#include <SDL_log.h>

#include <algorithm>

namespace eng {
namespace {

std::mutex& CaptureMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> list;
    return list;
}

void Write(LogLevel level, std::string_view line) {
    {
        // Held for the whole loop, so a capture can't finish its destructor while Add runs on it;
        // the block ends before SDL is called.
        std::lock_guard lock(CaptureMutex());
        for (auto* capture : Captures()) capture->Add(level, line);
    }
    // A string_view need not end in a zero byte, which %s requires.
    const std::string text(line);
    if (level == LogLevel::Error) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", text.c_str());
    } else {
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s", text.c_str());
    }
}

}  // namespace

void LogInfo(std::string_view line) { Write(LogLevel::Info, line); }
void LogError(std::string_view line) { Write(LogLevel::Error, line); }

LogCapture::LogCapture() {
    std::lock_guard lock(CaptureMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(CaptureMutex());
    auto& list = Captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void LogCapture::Add(LogLevel, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

// Takes no lock itself, because Count locks the same non-recursive mutex.
bool LogCapture::Contains(std::string_view line) const { return Count(line) > 0; }

size_t LogCapture::Count(std::string_view line) const {
    std::lock_guard lock(mutex);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

bool LogCapture::ContainsSubstring(std::string_view part) const {
    std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

}  // namespace eng
