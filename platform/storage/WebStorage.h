#pragma once
#include <functional>
#include <string>

namespace eng {

// The browser build's data folder: the browser's file system lives in memory, so the folder is
// an IndexedDB mount, loaded once before the first scene and written back after each save.
// A write-back is one IndexedDB transaction: a tab closed during one keeps the last that
// completed. A refused write-back (a full quota) is logged and the game goes on.
class WebStorage {
public:
    // Mounts the persistent store at `folder` and loads what it holds; `loaded` runs once that
    // is done (or failed: the game then starts with an empty folder, logged).
    static void Mount(const std::string& folder, std::function<void()> loaded);
    // Writes the folder back soon; calls made while one write-back runs share the next.
    static void Flush();
    // Whether a write-back is running or asked for.
    static bool Flushing();
};

}  // namespace eng
