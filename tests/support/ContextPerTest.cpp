// Every test runs in an engine context of its own: what it installs (an ad service, a server's
// address, a URL opener) or leaves behind ends with it, and the next test starts clean.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/EngineContext.h"

namespace {

class ContextPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { context.emplace(); }
    void OnTestEnd(const testing::TestInfo&) override { context.reset(); }

private:
    std::optional<eng::EngineContext> context;
};

// Before main: gtest's own main runs the tests with the listener in place.
const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ContextPerTest);
    return true;
}();

}  // namespace
