/*
 * Runs one content server at a time for a test and collects the lines it logs. The log callback
 * and the readers share a mutex, because lines can arrive from the server's threads. A new Start
 * does not clear the log, so counts run over every server this runner has started.
 */
#include "support/ContentServerRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace content {

void ContentServerRunner::Start(const std::filesystem::path& content, const std::filesystem::path& stats_file,
                                ContentServer::Settings settings) {
    // The old server goes before the new one opens the same stats file.
    server.reset();
    settings.content = content;
    settings.port = 0;
    settings.stats_file = stats_file;
    server = std::make_unique<ContentServer>(settings, [this](std::string_view line) {
        const std::lock_guard lock(logMutex);
        log.emplace_back(line);
    });
    ASSERT_TRUE(server->Start()) << server->Error();
}

void ContentServerRunner::Stop() {
    if (server) server->Stop();
}

const std::string& ContentServerRunner::BaseUrl() const {
    static const std::string none;
    return server ? server->BaseUrl() : none;
}

httplib::Client ContentServerRunner::Client() const {
    httplib::Client client("127.0.0.1", Port());
    client.set_url_encode(false);
    return client;
}

std::string ContentServerRunner::PathOf(const std::string& url) const {
    EXPECT_TRUE(url.starts_with(BaseUrl() + "/")) << url;
    // The slash after the base stays in the result. EXPECT_TRUE does not leave the function, so
    // the min keeps substr from throwing when a URL is shorter than the base.
    return url.substr(std::min(url.size(), BaseUrl().size()));
}

std::vector<std::string> ContentServerRunner::LogLines() const {
    const std::lock_guard lock(logMutex);
    return log;
}

int ContentServerRunner::LogLinesWith(std::string_view text) const {
    const std::lock_guard lock(logMutex);
    return static_cast<int>(std::count_if(log.begin(), log.end(), [text](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace content
