// The menu's picture pipeline over 30 photographs of 1920x1080: a downloaded
// JPEG body re-encoded at quality 75 into the cache (atomic write, fsync) and
// a thumbnail for a cell of a 1280x720 window made from the cache file, all
// through ProcessDownload. Each iteration also runs the same 30 files through
// `djpeg | cjpeg -quality 75`, moments apart, so the ratio compares runs made
// under the same load. The pipeline's steps are then timed one by one, and the
// reference's halves too.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/PicturePipeline.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/TempFolder.h"
#include "support/Summary.h"
#include "support/ThreadClock.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 30;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kInputQuality = 90;  // what a photo site would serve
constexpr int kCacheQuality = 75;  // as ProcessDownload writes the cache
constexpr DisplayBox kCell{212, 159};  // a thumbnail's cell in a 1280x720 window

// The repo's content folder: $JIGSAW_CONTENT, else ./content, else beside this source's folder.
fs::path ContentFolder() {
    if (const char* env = std::getenv("JIGSAW_CONTENT")) return env;
    if (fs::is_directory("content")) return "content";
    return fs::path(__FILE__).parent_path().parent_path() / "content";
}

std::vector<fs::path> Photographs() {
    const fs::path root = ContentFolder();
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& category : fs::directory_iterator(root, ec)) {
        if (!category.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(category.path())) {
            if (file.path().extension() == ".jpg") found.push_back(file.path());
        }
    }
    std::sort(found.begin(), found.end());
    if (found.size() < kPictures) {
        throw std::runtime_error("need " + std::to_string(kPictures) + " photographs in " + root.string() +
                                 "/*/; run scripts/setup-content.sh");
    }
    found.resize(kPictures);
    return found;
}

// The 30 downloads as they arrive: 1920x1080 JPEG bodies, in memory and as files for the reference.
struct Inputs {
    TempFolder folder;
    std::vector<std::vector<uint8_t>> bodies;
    std::vector<std::string> files;
    std::string fileList;  // the files, quoted, for the shell
};

std::vector<uint8_t> MakeBody(const fs::path& photo) {
    const auto bytes = files::ReadAll(photo.string());
    const auto picture = bytes ? DecodeImage(*bytes) : std::nullopt;
    const auto jpeg = picture ? EncodeJpeg(ResizeImage(*picture, kWidth, kHeight), kInputQuality) : std::nullopt;
    if (!jpeg) throw std::runtime_error("cannot make a 1920x1080 copy of " + photo.string());
    return *jpeg;
}

const Inputs& TheInputs() {
    // Kept until exit, when the folder goes with it.
    static const std::unique_ptr<Inputs> inputs = [] {
        auto made = std::make_unique<Inputs>();
        int n = 0;
        for (const auto& photo : Photographs()) {
            made->bodies.push_back(MakeBody(photo));
            made->files.push_back(made->folder.File("in" + std::to_string(n++) + ".jpg"));
            if (!files::WriteAllAtomic(made->files.back(), made->bodies.back())) {
                throw std::runtime_error("cannot write " + made->files.back());
            }
            made->fileList += " '" + made->files.back() + "'";
        }
        return made;
    }();
    return *inputs;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `body` once for every input file ("$f" the input, "$out" the output folder) in one shell.
void RunShellLoop(const std::string& body, const std::string& outFolder) {
    const std::string command = "out='" + outFolder + "'; for f in" + TheInputs().fileList + "; do " + body + "; done";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Per-picture counters: wall milliseconds, averaged over the iterations.
benchmark::Counter PerPicture(double seconds) {
    return benchmark::Counter(seconds * 1e3 / kPictures, benchmark::Counter::kAvgIterations);
}

void BM_PipelineAgainstReference(benchmark::State& state) {
    const Inputs& inputs = TheInputs();
    TempFolder cache;
    double oursWall = 0, oursCpu = 0, refWall = 0, refCpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMicros();
        for (int i = 0; i < kPictures; ++i) {
            auto result = ProcessDownload(inputs.bodies[i], cache.File("picture" + std::to_string(i) + ".jpg"), kCell);
            if (!result.cached || !result.display) state.SkipWithError("ProcessDownload failed");
            benchmark::DoNotOptimize(result);
        }
        const double ours = Seconds(start);
        oursCpu += (ThreadCpuMicros() - cpuStart) / 1e6;

        const auto refStart = std::chrono::steady_clock::now();
        const double childStart = ChildrenCpuSeconds();
        RunShellLoop("djpeg \"$f\" | cjpeg -quality " + std::to_string(kCacheQuality) + " > \"$out/ref.jpg\"",
                     cache.Path());
        refWall += Seconds(refStart);
        refCpu += ChildrenCpuSeconds() - childStart;
        oursWall += ours;
        state.SetIterationTime(ours);
    }
    state.counters["ours_ms"] = PerPicture(oursWall);
    state.counters["ours_cpu_ms"] = PerPicture(oursCpu);
    state.counters["ref_ms"] = PerPicture(refWall);
    state.counters["ref_cpu_ms"] = PerPicture(refCpu);
    state.counters["x_ref"] = refWall > 0 ? oursWall / refWall : 0;
}

// The pipeline's steps one by one, each over the 30 pictures.
template <typename Step>
void TimeSteps(benchmark::State& state, Step step) {
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPictures; ++i) step(i);
        const double took = Seconds(start);
        wall += took;
        state.SetIterationTime(took);
    }
    state.counters["ms"] = PerPicture(wall);
}

void BM_StepReencode(benchmark::State& state) {
    const Inputs& inputs = TheInputs();
    TimeSteps(state, [&](int i) { benchmark::DoNotOptimize(ReencodeAsJpeg(inputs.bodies[i], kCacheQuality)); });
}

std::vector<std::vector<uint8_t>> CacheFiles() {
    std::vector<std::vector<uint8_t>> encoded;
    for (const auto& body : TheInputs().bodies) encoded.push_back(*ReencodeAsJpeg(body, kCacheQuality));
    return encoded;
}

void BM_StepWrite(benchmark::State& state) {
    const auto encoded = CacheFiles();
    TempFolder cache;
    TimeSteps(state, [&](int i) {
        benchmark::DoNotOptimize(files::WriteAllAtomic(cache.File("picture" + std::to_string(i) + ".jpg"), encoded[i]));
    });
}

// As ProcessDownload makes it: from the cache file (here read back from the page cache),
// decoded at the smallest scale that still covers the cell, cropped and shrunk to it.
void BM_StepDisplayCopy(benchmark::State& state) {
    const auto encoded = CacheFiles();
    TempFolder cache;
    for (int i = 0; i < kPictures; ++i) files::WriteAllAtomic(cache.File("picture" + std::to_string(i) + ".jpg"), encoded[i]);
    TimeSteps(state, [&](int i) {
        benchmark::DoNotOptimize(LoadCachedDisplay(cache.File("picture" + std::to_string(i) + ".jpg"), kCell));
    });
}

// Not part of the pipeline: a whole decode to RGBA, as the puzzle does with its picture.
void BM_FullDecode(benchmark::State& state) {
    const Inputs& inputs = TheInputs();
    TimeSteps(state, [&](int i) { benchmark::DoNotOptimize(DecodeImage(inputs.bodies[i])); });
}

// The reference's halves, and what a shell loop of two processes costs on its own.
void TimeShellLoop(benchmark::State& state, const std::string& prepare, const std::string& body) {
    TempFolder out;
    if (!prepare.empty()) RunShellLoop(prepare, out.Path());
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RunShellLoop(body, out.Path());
        const double took = Seconds(start);
        wall += took;
        state.SetIterationTime(took);
    }
    state.counters["ms"] = PerPicture(wall);
}

const std::string kToPpm = "djpeg \"$f\" > \"$out/${f##*/}.ppm\"";

void BM_RefDecode(benchmark::State& state) { TimeShellLoop(state, "", "djpeg \"$f\" > /dev/null"); }
void BM_RefEncode(benchmark::State& state) {
    TimeShellLoop(state, kToPpm, "cjpeg -quality 75 \"$out/${f##*/}.ppm\" > \"$out/ref.jpg\"");
}
void BM_RefSpawnOnly(benchmark::State& state) { TimeShellLoop(state, "", "true < \"$f\" | true > \"$out/ref.jpg\""); }

constexpr auto kUnit = benchmark::kMillisecond;

BENCHMARK(BM_PipelineAgainstReference)->UseManualTime()->Unit(kUnit)->Iterations(2)->Apply(Repeated<5>);
BENCHMARK(BM_StepReencode)->UseManualTime()->Unit(kUnit)->Iterations(3)->Apply(Repeated<5>);
BENCHMARK(BM_StepWrite)->UseManualTime()->Unit(kUnit)->Iterations(3)->Apply(Repeated<5>);
BENCHMARK(BM_StepDisplayCopy)->UseManualTime()->Unit(kUnit)->Iterations(3)->Apply(Repeated<5>);
BENCHMARK(BM_FullDecode)->UseManualTime()->Unit(kUnit)->Iterations(3)->Apply(Repeated<5>);
BENCHMARK(BM_RefDecode)->UseManualTime()->Unit(kUnit)->Iterations(3)->Apply(Repeated<5>);
BENCHMARK(BM_RefEncode)->UseManualTime()->Unit(kUnit)->Iterations(3)->Apply(Repeated<5>);
BENCHMARK(BM_RefSpawnOnly)->UseManualTime()->Unit(kUnit)->Iterations(3)->Apply(Repeated<5>);

void Summary(const SummaryReporter& r) {
    std::printf("  (here: wall-clock ms per picture, 1920x1080, 5 runs)\n");
    const std::string pipeline = "BM_PipelineAgainstReference";
    const auto ours = r.Counter(pipeline, "ours_ms");
    const auto ref = r.Counter(pipeline, "ref_ms");
    PrintValue("ProcessDownload", ours, "ms");
    PrintValue("  its CPU time", r.Counter(pipeline, "ours_cpu_ms"), "ms");
    PrintValue("djpeg | cjpeg -quality 75 (reference)", ref, "ms");
    PrintValue("  its CPU time (both processes)", r.Counter(pipeline, "ref_cpu_ms"), "ms");
    PrintGoal("ours / reference, same iterations", r.Counter(pipeline, "x_ref"), "x", 1.2);
    PrintValue("ours / reference, medians of each", Ratio(ours, ref), "x");
    PrintValue("  step: re-encode q75 (ReencodeAsJpeg)", r.Counter("BM_StepReencode", "ms"), "ms");
    PrintValue("  step: write (WriteAllAtomic, fsync)", r.Counter("BM_StepWrite", "ms"), "ms");
    PrintValue("  step: thumbnail 212x159 from the cache file", r.Counter("BM_StepDisplayCopy", "ms"), "ms");
    PrintValue("  not in it: a whole decode to RGBA", r.Counter("BM_FullDecode", "ms"), "ms");
    PrintValue("  reference: djpeg, output dropped", r.Counter("BM_RefDecode", "ms"), "ms");
    PrintValue("  reference: cjpeg -quality 75 from a file", r.Counter("BM_RefEncode", "ms"), "ms");
    PrintValue("  reference: the same shell loop, no work", r.Counter("BM_RefSpawnOnly", "ms"), "ms");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        TheInputs();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "picture_pipeline_bench: %s\n", e.what());
        return 1;
    }
    return RunBenchmarks(argc, argv, Summary);
}
