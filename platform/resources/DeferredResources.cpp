/*
 * Fetches listed resources from the page's server when they are wanted, stores them on disk and
 * lets the normal resource lookup find them there. Start runs first: it reads the list and marks
 * what is already stored. Need starts a fetch for a missing entry, and FetchAll lets a background
 * run work through the rest; both go through Fetch into JavaScript. The answer comes back in
 * jigsaw_deferred_fetched, which stores the file, sets the entry's status and lets the background
 * run go on. One static DeferredState is shared by them all.
 */
#include "platform/resources/DeferredResources.h"

#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/app/WebLoop.h"
#include "platform/core/Log.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Files.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Beside each kept file: the content hash it was listed with.
constexpr char kVersionSuffix[] = ".version";
// The page's folder that serves them.
constexpr char kServedFolder[] = "deferred/";
// A listed file is no larger than this (the largest template is about 1 MB).
constexpr size_t kMaxListedBytes = 64u << 20;

// An entry starts Missing, turns Fetching when a fetch begins and ends Kept or Failed with the
// answer. Failed goes back to Missing only through Need, so the background run does not repeat a
// failing fetch by itself.
enum class Status { Missing, Fetching, Kept, Failed };

struct Entry {
    std::string file;  // relative, with its extension: "Prefabs/Puzzle12.bin"
    std::string path;  // as resources are asked for: "Prefabs/Puzzle12"
    size_t size = 0;
    std::string hash;
    Status status = Status::Missing;
};

// A running fetch knows its entry only by the index in entries, so the list must keep its order
// until inFlight is back to 0. The count covers fetches from Need and from the background run.
struct DeferredState {
    std::string folder;
    std::vector<Entry> entries;
    bool fetchAll = false;
    int inFlight = 0;
};

DeferredState& Shared() {
    static DeferredState state;
    return state;
}

std::string KeptFile(const Entry& entry) { return Shared().folder + "/" + entry.file; }

EM_JS(void, jigsaw_deferred_fetch, (const char* name, int index), {
    var file = UTF8ToString(name);
    var url = new URL(Module['locateFile'] ? Module['locateFile'](file, "") : file, document.baseURI).href;
    var fail = function(err) {
        var text = String((err && (err.message || err.name)) || err);
        var size = lengthBytesUTF8(text) + 1;
        var buffer = _malloc(size);
        stringToUTF8(text, buffer, size);
        _jigsaw_deferred_fetched(index, 0, 0, buffer);
        _free(buffer);
    };
    fetch(url).then(function(answer) {
        // fetch rejects only when no answer comes; a 404 arrives as a normal answer, so it is
        // turned into an error here.
        if (!answer.ok) throw new Error('HTTP status ' + answer.status);
        return answer.arrayBuffer();
    }).then(function(body) {
        var bytes = new Uint8Array(body);
        var at = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, at);
        _jigsaw_deferred_fetched(index, at, bytes.length, 0);
        _free(at);
    }).catch(fail);
});

void Fetch(int index) {
    Entry& entry = Shared().entries[static_cast<size_t>(index)];
    entry.status = Status::Fetching;
    ++Shared().inFlight;
    // The temporary name may go after this call, because the script makes its own string from it
    // before fetching.
    jigsaw_deferred_fetch((kServedFolder + entry.file).c_str(), index);
}

// The background fetches go one at a time, and only while nothing asked for is on its way.
void FetchNext() {
    DeferredState& state = Shared();
    // Need does not pass through this gate, so several wanted files can be on their way at once
    // while the background run waits.
    if (!state.fetchAll || state.inFlight > 0) return;
    for (size_t i = 0; i < state.entries.size(); ++i)
        if (state.entries[i].status == Status::Missing) return Fetch(static_cast<int>(i));
}

// Compares the file's size and the hash text stored beside it with the list; the file's own bytes
// are not hashed. An absent file sets the error code and counts as not kept.
bool Kept(const Entry& entry) {
    std::error_code code;
    const auto size = fs::file_size(KeptFile(entry), code);
    if (code || size != entry.size) return false;
    const auto version = files::ReadText(KeptFile(entry) + kVersionSuffix);
    return version && *version == entry.hash;
}

// Kept files the list no longer names (an earlier version's) only take room.
void RemoveUnlisted(const DeferredState& state) {
    std::error_code code;
    // Collected first and deleted after the walk, so the iterator does not step through a folder
    // that is changing.
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(state.folder, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
        if (!it->is_regular_file(code)) continue;
        std::string name = fs::relative(it->path(), state.folder, code).generic_string();
        // "Prefabs/Puzzle12.bin.version" loses its last 8 characters and is looked up as
        // "Prefabs/Puzzle12.bin", so a file and its version stay or go together. sizeof also
        // counts the closing zero, hence the 1.
        if (name.ends_with(kVersionSuffix)) name.resize(name.size() - (sizeof kVersionSuffix - 1));
        const bool listed = std::any_of(state.entries.begin(), state.entries.end(),
                                        [&](const Entry& e) { return e.file == name && e.status == Status::Kept; });
        if (!listed) stale.push_back(it->path());
    }
    for (const auto& path : stale) files::Delete(path.string());
}

// A line that cannot be read is logged and skipped, and the others still count. Without a list the
// result is empty, and Need then answers Ready for every path.
std::vector<Entry> ReadList() {
    std::vector<Entry> entries;
    const auto file = Resources::FindFile("Deferred", {".txt"});
    const auto bytes = file ? ReadResourceFile(*file) : std::nullopt;
    if (!bytes) return entries;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Entry entry;
        if (!(fields >> entry.size >> entry.hash >> entry.file) || entry.size > kMaxListedBytes ||
            entry.file.find("..") != std::string::npos) {
            LogError("Deferred.txt: cannot read the line \"" + line + "\"");
            continue;
        }
        // Only a dot after the last slash starts an extension: "Prefabs/Puzzle12.bin" gives
        // "Prefabs/Puzzle12", while "v1.2/Board" stays whole.
        const size_t dot = entry.file.rfind('.');
        const size_t slash = entry.file.rfind('/');
        entry.path = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? entry.file.substr(0, dot)
                                                                                           : entry.file;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void jigsaw_deferred_fetched(int index, const uint8_t* bytes, int size, const char* error) {
    DeferredState& state = Shared();
    if (index < 0 || static_cast<size_t>(index) >= state.entries.size()) return;
    Entry& entry = state.entries[static_cast<size_t>(index)];
    // Lowered before FetchNext is called below, which does nothing while a fetch is still counted.
    --state.inFlight;
    std::string why = error ? error : "";
    if (!error && static_cast<size_t>(size) != entry.size)
        why = "the answer has " + std::to_string(size) + " bytes, the list says " + std::to_string(entry.size);
    if (why.empty()) {
        std::error_code code;
        fs::create_directories(fs::path(KeptFile(entry)).parent_path(), code);
        // The version last: a file without it is fetched again, never read half-kept.
        if (code || !files::WriteAllAtomic(KeptFile(entry), std::span<const uint8_t>(bytes, static_cast<size_t>(size))) ||
            !files::WriteAllAtomic(KeptFile(entry) + kVersionSuffix, entry.hash))
            why = "cannot keep it in " + state.folder;
    }
    if (why.empty()) {
        entry.status = Status::Kept;
        LogInfo("Fetched " + entry.file + " (" + std::to_string(size) + " bytes) into storage");
    } else {
        entry.status = Status::Failed;
        LogError("Cannot fetch " + entry.file + ": " + why);
    }
    FetchNext();
    WakeWebLoop();
}

void DeferredResources::Start(const std::string& dataFolder) {
    DeferredState& state = Shared();
    state.folder = dataFolder + "/Deferred";
    state.entries = ReadList();
    std::error_code code;
    fs::create_directories(state.folder, code);
    // The statuses must be settled before RemoveUnlisted, which deletes stored files whose entry
    // is not Kept.
    for (Entry& entry : state.entries)
        if (Kept(entry)) entry.status = Status::Kept;
    RemoveUnlisted(state);
    std::vector<std::string> roots = Resources::Roots();
    if (std::find(roots.begin(), roots.end(), state.folder) == roots.end()) {
        roots.push_back(state.folder);
        Resources::SetRoots(std::move(roots));
    }
}

void DeferredResources::FetchAll() {
    Shared().fetchAll = true;
    FetchNext();
}

DeferredResources::State DeferredResources::Need(const std::string& path) {
    DeferredState& state = Shared();
    for (size_t i = 0; i < state.entries.size(); ++i) {
        Entry& entry = state.entries[i];
        if (entry.path != path) continue;
        switch (entry.status) {
            case Status::Kept:
                return State::Ready;
            case Status::Fetching:
                return State::Waiting;
            case Status::Missing:
                Fetch(static_cast<int>(i));
                return State::Waiting;
            case Status::Failed:
                entry.status = Status::Missing;  // the next call tries again
                return State::Unavailable;
        }
    }
    return State::Ready;
}

// Goes through all the paths even after a failed one, so each missing file gets its fetch started
// in the same call. Ready, Waiting, Unavailable, Waiting gives Unavailable: the last Waiting
// cannot replace it.
DeferredResources::State DeferredResources::NeedAll(const std::vector<std::string>& paths) {
    State all = State::Ready;
    for (const auto& path : paths) {
        const State one = Need(path);
        if (one == State::Unavailable) all = State::Unavailable;
        if (one == State::Waiting && all == State::Ready) all = State::Waiting;
    }
    return all;
}

}  // namespace eng
