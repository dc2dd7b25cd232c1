/*
 * Keeps a folder of the in-memory file system in IndexedDB through Emscripten's IDBFS. Mounting
 * starts an asynchronous load that ends in an exported C function, which marks the store mounted
 * and then runs the caller's callback. Flushing copies the folder out the same way, one write at a
 * time, and requests made meanwhile fold into a single follow-up. One state object links these
 * steps, and a flush before the load has reported does nothing.
 */
#include "platform/storage/WebStorage.h"

#include <emscripten.h>

#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace eng {
namespace {

struct StorageState {
    std::function<void()> loaded;
    bool mounted = false;
    bool writing = false;
    bool again = false;
};

StorageState& State() {
    static StorageState state;
    return state;
}

// Both directions report to the exported functions below, with the error's text or null.
EM_JS(void, jigsaw_idbfs_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    var report = function(err) {
        if (!err) return _jigsaw_storage_loaded(0);
        var text = String(err.name || err.message || err.errno || err);
        // One byte more for the terminating zero; the buffer is freed after the call, so the
        // callee must not keep the pointer.
        var size = lengthBytesUTF8(text) + 1;
        var buffer = _malloc(size);
        stringToUTF8(text, buffer, size);
        _jigsaw_storage_loaded(buffer);
        _free(buffer);
    };
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        return report(e);
    }
    FS.syncfs(true, report);
});

EM_JS(void, jigsaw_idbfs_write, (), {
    FS.syncfs(false, function(err) {
        if (!err) return _jigsaw_storage_written(0);
        var text = String(err.name || err.message || err.errno || err);
        var size = lengthBytesUTF8(text) + 1;
        var buffer = _malloc(size);
        stringToUTF8(text, buffer, size);
        _jigsaw_storage_written(buffer);
        _free(buffer);
    });
});

void StartWrite() {
    StorageState& state = State();
    state.writing = true;
    state.again = false;
    jigsaw_idbfs_write();
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void jigsaw_storage_loaded(const char* error) {
    StorageState& state = State();
    if (error) LogError(std::string("storage: cannot load the saved data from the browser, starting empty: ") + error);
    // Set after a failed load too, and before the callback, so a Flush made inside it is not
    // dropped.
    state.mounted = true;
    if (auto loaded = std::move(state.loaded)) loaded();
}

EMSCRIPTEN_KEEPALIVE void jigsaw_storage_written(const char* error) {
    StorageState& state = State();
    if (error) LogError(std::string("storage: the browser refused to keep the saved data: ") + error);
    state.writing = false;
    if (state.again) StartWrite();
}
}

void WebStorage::Mount(const std::string& folder, std::function<void()> loaded) {
    State().loaded = std::move(loaded);
    jigsaw_idbfs_mount(folder.c_str());
}

void WebStorage::Flush() {
    StorageState& state = State();
    if (!state.mounted) return;
    if (state.writing) {
        // The running write may miss the newest changes; three calls here still cause one more
        // write.
        state.again = true;
        return;
    }
    StartWrite();
}

bool WebStorage::Flushing() { return State().writing || State().again; }

}  // namespace eng
