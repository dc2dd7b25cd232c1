/*
 * Builds the content server's addresses from one base. The override lives in the current
 * EngineContext, so a base set there reaches later calls, and an empty one falls back to the
 * built-in address.
 */
#include "config/Endpoints.h"

#include "common/wire/Promo.h"
#include "platform/core/EngineContext.h"

#ifndef JIGSAW_FEED_BASE_URL
#define JIGSAW_FEED_BASE_URL "http://127.0.0.1:8642"
#endif

namespace {

std::string& Override() { return eng::EngineContext::Current().contentServer; }

}  // namespace

void SetFeedBaseUrl(const std::string& base) { Override() = base; }

std::string FeedBaseUrl() {
    std::string base = Override().empty() ? std::string(JIGSAW_FEED_BASE_URL) : Override();
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

std::string PromoServerUrl() { return FeedBaseUrl() + wire::promo::kPath; }
