#pragma once
#include <curl/curl.h>

#include <string>

namespace eng {

// The libcurl entry points the game uses, looked up at run time: the program starts without
// loading curl and its TLS stack, and they load on another thread while the window opens.
// The curl headers still give the types and constants.
struct CurlApi {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...) = nullptr;
    void (*easyCleanup)(CURL* easy) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiAddHandle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multiPerform)(CURLM* multi, int* running) = nullptr;
    CURLMsg* (*multiInfoRead)(CURLM* multi, int* queued) = nullptr;
    CURLMcode (*multiCleanup)(CURLM* multi) = nullptr;
    const char* (*multiStrerror)(CURLMcode code) = nullptr;
};

inline constexpr const char* DEFAULT_CURL_LIBRARY = "libcurl.so.4";

// Opens `file` and looks up every entry point; false with the reason in `error` when the
// file does not load or lacks one. The library is never closed.
bool LoadCurlApi(const std::string& file, CurlApi& api, std::string& error);

// The process's libcurl, loaded and set up by whichever thread asks first (the others wait
// for it). Null when that failed: the game then runs offline from its caches, and one log
// line says why.
const CurlApi* Curl();
// Which file Curl() loads (DEFAULT_CURL_LIBRARY unless set). False, and nothing changed,
// once the load has begun.
bool SetCurlLibrary(std::string file);

}  // namespace eng
