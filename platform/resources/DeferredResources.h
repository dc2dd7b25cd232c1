#pragma once
#include <string>
#include <vector>

namespace eng {

// The browser build's resources that a first visit does not wait for (the board templates, most
// of the data): the packed data lists them (Deferred.txt: size, content hash, path), the page's
// folder serves them (deferred/<path>), and they are fetched one at a time after the first frame
// into the persistent data folder, which is a second resource root. Kept there, they play
// without network on later visits; one kept from another version of the game is fetched again.
class DeferredResources {
public:
    enum class State { Ready, Waiting, Unavailable };

    // Reads the list, drops kept copies that are not the listed ones and adds the folder they
    // are kept in to the resource roots. Once the data folder has its saved data.
    static void Start(const std::string& dataFolder);
    // Fetches every listed resource that is not kept yet, one after the other.
    static void FetchAll();
    // Whether the resource at `path` (as Resources::FindFile takes it, without its extension)
    // can be read now. A listed one that is not here yet is fetched first (Waiting); one whose
    // fetch failed is Unavailable, and asked for again at the next call. Anything not listed is
    // Ready: it is in the packed data or nowhere.
    static State Need(const std::string& path);
    // Every resource in `paths` Ready: Ready; else Unavailable if one is, else Waiting.
    static State NeedAll(const std::vector<std::string>& paths);
};

}  // namespace eng
