// What long answers cost: the menu with a feed of 8 pictures against one of
// 10,000 (peak heap in use while it fills, and the frames of a scroll from the
// top of the grid to its end), and a promotion description of normal length
// against one of a megabyte (the label's picture drawn, and its heap peak).
// Offline: the feeds and pictures come from the data folder's caches.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/MainScene.h"
#include "catalogue/PicturePipeline.h"
#include "config/PictureCache.h"
#include "config/Endpoints.h"
#include "platform/core/Jobs.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/storage/Files.h"
#include "platform/ui/Layout.h"
#include "support/GameHarness.h"
#include "support/Summary.h"
#include "support/TestPictures.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nobody listens on the discard port here: every request is refused at once.
const std::string kOffline = "http://127.0.0.1:9/";

size_t InUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A cached feed of `count` pictures, the first `cached` of them in the picture cache.
void CacheCategory(const std::string& folder, int count, int cached) {
    const auto jpeg = *eng::EncodeJpeg(GradientPicture(1280, 960, 90), 75);
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string url = kOffline + "p/" + std::to_string(i) + ".jpg";
        items.push_back({{"image", url}});
        if (i < cached) eng::files::WriteAllAtomic(PictureCachePath(folder, MainScene::MD5(url)), jpeg);
    }
    eng::files::WriteAllAtomic(folder + "/feed1.json", nlohmann::json{{"version", 1}, {"items", items}}.dump());
}

bool Idle(GameHarness& h) {
    MainScene* menu = h.World().FindPart<MainScene>();
    return eng::WebClient::Outstanding() == 0 && MainScene::ExecuteOnMainThread().empty() &&
           eng::Jobs::Pending() == 0 && (!menu || menu->RunningTaskCount() == 0);
}

// Steps until idle; the peak of the heap in use on the way.
size_t SettleNotingPeak(GameHarness& h) {
    size_t peak = InUse();
    for (int frame = 0; frame < 20000 && !Idle(h); ++frame) {
        h.Step();
        peak = std::max(peak, InUse());
    }
    eng::Jobs::Drain();
    return std::max(peak, InUse());
}

void BM_MenuFeed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    size_t peak = 0, before = 0;
    double worstFrameMs = 0, frameMsSum = 0;
    int frames = 0;
    for (auto _ : state) {
        before = InUse();
        GameHarness h(1280, 720);
        SetFeedBaseUrl(kOffline);
        CacheCategory(h.DataFolder(), count, std::min(count, 120));
        h.Load("MainScene");
        peak = std::max(peak, SettleNotingPeak(h) - before);
        // From the top of the grid to its end, one row a frame, as a fast wheel does it.
        auto* scroll = h.Object("Scroll View").Get<eng::ScrollView>();
        while (scroll->offset < scroll->MaxOffset()) {
            scroll->ScrollBy(177);
            const auto start = Clock::now();
            h.Step();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            worstFrameMs = std::max(worstFrameMs, ms);
            frameMsSum += ms;
            ++frames;
            peak = std::max(peak, InUse() - before);
        }
        peak = std::max(peak, SettleNotingPeak(h) - before);
        MainScene::ExecuteOnMainThread().clear();
        eng::WebClient::Shutdown();
    }
    // The process's heap at its peak, and how much of it the case added.
    state.counters["peak_MB"] = static_cast<double>(peak + before) / (1024.0 * 1024.0);
    state.counters["added_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["scroll_frame_ms"] = frames > 0 ? frameMsSum / frames : 0;
    state.counters["worst_scroll_frame_ms"] = worstFrameMs;
}

std::string Words(size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "lantern ";
    return text;
}

// The card's description label (420x52 at 15 pixels, wrapped), drawn once on a fresh backend.
void BM_PromoDescription(benchmark::State& state) {
    const std::string text = state.range(0) > 1000 ? Words(static_cast<size_t>(state.range(0))) : Words(180);
    size_t peak = 0, before = 0;
    double worstMs = 0;
    for (auto _ : state) {
        before = InUse();
        auto backend = eng::SdlRenderBackend::Offscreen(1280, 720);
        eng::TextDraw draw{text, "Roboto-Regular", 15, eng::Color{}, {0, 0, 420, 52}};
        draw.wrap = true;
        const auto start = Clock::now();
        backend->Begin(eng::Color{0, 0, 0, 1});
        backend->DrawText(draw);
        backend->End();
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        peak = std::max(peak, InUse() - before);
    }
    state.counters["frame_ms"] = worstMs;
    state.counters["heap_MB"] = static_cast<double>(peak + before) / (1024.0 * 1024.0);
    state.counters["added_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

BENCHMARK(BM_MenuFeed)->Arg(8)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->Apply(Repeated<5>);
BENCHMARK(BM_PromoDescription)->Arg(180)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond)->Apply(Repeated<5>);

void Summary(const SummaryReporter& r) {
    std::printf("  (the process's heap in use at its peak, from mallinfo2; what the case added in brackets below; 5 runs)\n");
    const auto shortFeed = r.Counter("BM_MenuFeed/8", "peak_MB");
    const auto longFeed = r.Counter("BM_MenuFeed/10000", "peak_MB");
    PrintValue("menu, 8 pictures: peak heap", shortFeed, "MB");
    PrintValue("menu, 10,000 pictures: peak heap", longFeed, "MB");
    PrintGoal("10,000 against 8 pictures", Ratio(longFeed, shortFeed), "x", 1.3);
    PrintValue("  added by 8 pictures", r.Counter("BM_MenuFeed/8", "added_MB"), "MB");
    PrintValue("  added by 10,000 pictures", r.Counter("BM_MenuFeed/10000", "added_MB"), "MB");
    PrintValue("scroll end to end, 10,000 pictures: mean frame", r.Counter("BM_MenuFeed/10000", "scroll_frame_ms"), "ms");
    PrintGoal("  its worst frame", r.Counter("BM_MenuFeed/10000", "worst_scroll_frame_ms"), "ms", 1000.0 / 60);
    const auto normal = r.Counter("BM_PromoDescription/180", "heap_MB");
    const auto huge = r.Counter("BM_PromoDescription/1048576", "heap_MB");
    PrintValue("promotion description, normal: heap", normal, "MB");
    PrintValue("promotion description, 1 MB: heap", huge, "MB");
    PrintGoal("  1 MB against normal", Ratio(huge, normal), "x", 1.3);
    PrintValue("  added by the normal one", r.Counter("BM_PromoDescription/180", "added_MB"), "MB");
    PrintValue("  added by the 1 MB one", r.Counter("BM_PromoDescription/1048576", "added_MB"), "MB");
    PrintGoal("  1 MB: the frame that draws it", r.Counter("BM_PromoDescription/1048576", "frame_ms"), "ms", 50);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Summary); }
