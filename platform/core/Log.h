#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error };

// Plain text lines through SDL's log (stderr on a desktop, logcat on a phone).
void LogInfo(std::string_view line);
void LogError(std::string_view line);

// Captures every line written while it lives; tests use it to assert log texts.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view line) const;  // an exact line
    bool ContainsSubstring(std::string_view part) const;
    size_t Count(std::string_view line) const;
    void Clear();

    void Add(LogLevel level, std::string_view line);

private:
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

}  // namespace eng
