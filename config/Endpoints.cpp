#include "config/Endpoints.h"

#ifndef JIGSAW_FEED_BASE_URL
#define JIGSAW_FEED_BASE_URL "http://127.0.0.1:8642"
#endif

std::string FeedBaseUrl() {
    std::string base = JIGSAW_FEED_BASE_URL;
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}
