#pragma once
#include <cstddef>
#include <string>

#include "common/wire/Limits.h"

namespace eng {

struct CurlApi;
class WebRequest;

// The shared libcurl multi handle behind every WebRequest. Main thread only.
class WebClient {
public:
    // Drives the transfers without blocking and completes the finished ones; the
    // engine calls it every frame. Does nothing while no request is running.
    static void Poll();
    // Loads the network library now, on any thread, instead of at the first request: for a
    // scene that asks for something at once. A scene that does not leaves curl and its TLS
    // stack unloaded until it is needed.
    static void Prepare();
    // Aborts every running request and frees the multi handle (at exit); a later
    // Get makes a new one.
    static void Shutdown();

    // Taken by each request when it starts; every backend of the web requests honours them.
    // A transfer is judged by its progress, not by how long it takes: one that brings less
    // than lowSpeedBytesPerSec over any lowSpeedSeconds (a hang, a stall) is cut, while a
    // slow but steady one runs to its end. So there is no overall cap unless a caller sets
    // transferTimeoutMs. 0 for a time-out means none (curl's 300 s to connect); 0 bytes
    // per second turns the progress check off.
    struct Limits {
        long connectTimeoutMs = 5000;
        long transferTimeoutMs = 0;
        long lowSpeedBytesPerSec = 64;
        long lowSpeedSeconds = 10;
        size_t maxBodyBytes = wire::kMaxPictureBytes;  // the largest answer is a picture
        // PEM file of the authorities https peers are checked against; empty: the system's.
        std::string caFile;
    };
    static void SetLimits(const Limits& limits);
    static const Limits& GetLimits();

    // Requests on the multi handle that have not completed yet.
    static size_t Outstanding();

private:
    friend class WebRequest;

    // False (with curl's text in `error`) when the request could not be added.
    static bool Attach(const CurlApi& curl, WebRequest& request, std::string& error);
    static void Detach(WebRequest& request);
    static void FailAll(const std::string& error);
};

}  // namespace eng
