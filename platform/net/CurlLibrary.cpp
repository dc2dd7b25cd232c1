/*
 * Loads libcurl with dlopen and hands out its functions as a table of pointers. The first call to
 * Curl runs LoadAndSetUp under a once flag: it fixes the file name, fills the table through
 * LoadCurlApi, and runs curl's global setup. SetCurlLibrary can change the name only before that
 * point, and the shared ProcessCurl holds the outcome for later callers.
 */
#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/core/Log.h"

namespace eng {

namespace {

// Function is deduced from the table's field, so the cast always matches the pointer being filled.
template <typename Function>
bool LookUp(void* library, const char* name, Function& entry, std::string& error) {
    void* found = dlsym(library, name);
    if (!found) {
        error = std::string("no ") + name + " in it";
        return false;
    }
    entry = reinterpret_cast<Function>(found);
    return true;
}

// The chain stops at the first missing name, so that is the one left in `error`.
bool LookUpAll(void* library, CurlApi& api, std::string& error) {
    return LookUp(library, "curl_global_init", api.globalInit, error) &&
           LookUp(library, "curl_easy_init", api.easyInit, error) &&
           LookUp(library, "curl_easy_setopt", api.easySetopt, error) &&
           LookUp(library, "curl_easy_getinfo", api.easyGetinfo, error) &&
           LookUp(library, "curl_easy_cleanup", api.easyCleanup, error) &&
           LookUp(library, "curl_easy_strerror", api.easyStrerror, error) &&
           LookUp(library, "curl_multi_init", api.multiInit, error) &&
           LookUp(library, "curl_multi_add_handle", api.multiAddHandle, error) &&
           LookUp(library, "curl_multi_remove_handle", api.multiRemoveHandle, error) &&
           LookUp(library, "curl_multi_perform", api.multiPerform, error) &&
           LookUp(library, "curl_multi_info_read", api.multiInfoRead, error) &&
           LookUp(library, "curl_multi_cleanup", api.multiCleanup, error) &&
           LookUp(library, "curl_multi_strerror", api.multiStrerror, error);
}

// nameLock guards `file` and `begun`. `api` and `ready` need no lock: they are written inside the
// call_once, and Curl reads them after it.
struct ProcessCurl {
    std::mutex nameLock;
    std::string file = DEFAULT_CURL_LIBRARY;
    std::atomic<bool> begun{false};
    std::once_flag once;
    CurlApi api;
    bool ready = false;
};

// Left alive at exit on purpose: transfers may still be cleaned up while statics go.
ProcessCurl& State() {
    static auto* state = new ProcessCurl;
    return *state;
}

void LoadAndSetUp(ProcessCurl& state) {
    std::string file;
    {
        // The lock covers only the flag and the copy, so SetCurlLibrary gets its false at once
        // instead of waiting for the load.
        const std::lock_guard lock(state.nameLock);
        state.begun = true;
        file = state.file;
    }
    std::string error;
    if (!LoadCurlApi(file, state.api, error)) {
        LogError("web: cannot load " + file + " (" + error + "); playing offline from the caches");
        return;
    }
    // Never cleaned up: requests may still be alive while statics are destroyed.
    if (state.api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        LogError("web: " + file + " did not start; playing offline from the caches");
        return;
    }
    state.ready = true;
}

}  // namespace

bool LoadCurlApi(const std::string& file, CurlApi& api, std::string& error) {
    // RTLD_LOCAL: nothing else resolves against curl's dependencies by accident.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = why ? why : "it does not load";
        return false;
    }
    // Filled aside and copied over when complete, so a failed lookup leaves the caller's table as
    // it was.
    CurlApi found;
    if (!LookUpAll(library, found, error)) {
        dlclose(library);
        return false;
    }
    api = found;
    return true;
}

const CurlApi* Curl() {
    ProcessCurl& state = State();
    // A failed load returns normally, which uses up the flag: later calls give null without trying
    // again.
    std::call_once(state.once, [&state] { LoadAndSetUp(state); });
    return state.ready ? &state.api : nullptr;
}

bool SetCurlLibrary(std::string file) {
    ProcessCurl& state = State();
    const std::lock_guard lock(state.nameLock);
    // Checked under the lock that sets it, so a new name is either in place before the loader
    // copies it or refused.
    if (state.begun) return false;
    state.file = std::move(file);
    return true;
}

}  // namespace eng
