// Faults the fuzz programs (fuzz/) found, each kept as the case that showed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/PicturePipeline.h"
#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/image/Jpeg.h"
#include "platform/storage/Files.h"
#include "platform/resources/Prototype.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/TempFolder.h"
#include "platform/ui/RectTransform.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

struct Shape {
    int width, height;
};

std::ostream& operator<<(std::ostream& out, const Shape& s) { return out << s.width << "x" << s.height; }

void ExpectDisplaySized(const Image& copy, const Shape& source) {
    EXPECT_GE(copy.width, 1);
    EXPECT_GE(copy.height, 1);
    EXPECT_LE(copy.width, std::min(source.width, THUMB_DISPLAY_WIDTH));
    EXPECT_LE(copy.height, std::min(source.height, THUMB_DISPLAY_HEIGHT));
    EXPECT_EQ(copy.rgba.size(), static_cast<size_t>(copy.width) * static_cast<size_t>(copy.height) * 4);
}

// Thin strips: the whole-block shrink took the shrink factor of the long side
// and left the short side with no pixels at all, so the thumbnail was empty.
class ThinStripDisplay : public ::testing::TestWithParam<Shape> {};

TEST_P(ThinStripDisplay, KeepsAWholePictureThatFits) {
    const Shape shape = GetParam();
    const Image copy = DisplayCopy(GradientPicture(shape.width, shape.height, 90));
    ExpectDisplaySized(copy, shape);
    // Averaging never invents colour: blue is the same everywhere in the source.
    for (size_t i = 2; i < copy.rgba.size(); i += 4) ASSERT_EQ(copy.rgba[i], 90) << "pixel " << i / 4;
}

TEST_P(ThinStripDisplay, ComesOutOfADownloadToo) {
    const Shape shape = GetParam();
    const auto jpeg = EncodeJpeg(GradientPicture(shape.width, shape.height, 90), 75);
    ASSERT_TRUE(jpeg);
    TempFolder folder;
    const PictureResult result = ProcessDownload(*jpeg, folder.File("strip.jpg"));
    ASSERT_TRUE(result.decoded);
    ASSERT_TRUE(result.display);
    ExpectDisplaySized(*result.display, shape);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ThinStripDisplay,
                         ::testing::Values(Shape{1794, 2}, Shape{2001, 1}, Shape{4000, 3}, Shape{2, 1794},
                                           Shape{1, 5000}, Shape{970, 20}, Shape{1920, 1080}));

// A 400-byte body claiming 8192 x 4096 was decoded (grey padding and all) into
// about a gigabyte across the decode, the copies and the re-encode.
TEST(CameraSizedPicture, IsDecodedScaledDownWithinTheLimitsAndCached) {
    // 17.3 megapixels: over the limit, as a 24-megapixel camera's photo is.
    std::string error;
    const auto photo = jpeg::Encode(GradientPicture(4800, 3600, 90), 90, error);  // the game itself encodes none so large
    ASSERT_TRUE(photo) << error;
    TempFolder folder;
    const std::string cache = folder.File("picture.jpg");
    LogCapture log;
    const PictureResult result = ProcessDownload(*photo, cache);
    ASSERT_TRUE(result.decoded) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.ContainsSubstring("a picture of 4800x3600 is decoded at 4200x3150"));
    const auto cached = files::ReadAll(cache);
    ASSERT_TRUE(cached);
    const auto kept = DecodeImage(*cached);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 4200) << "the cache holds the picture within the limits";
    EXPECT_LE(int64_t{kept->width} * kept->height, kMaxImagePixels);
}

TEST(HugeDeclaredPicture, IsRefusedBeforeDecodingAndKeepsTheCache) {
    const auto small = EncodeJpeg(GradientPicture(24, 18, 90), 75);
    ASSERT_TRUE(small);
    TempFolder folder;
    const std::string cache = folder.File("picture.jpg");
    ASSERT_TRUE(ProcessDownload(*small, cache).decoded);

    for (const Shape shape : {Shape{8192, 4096}, Shape{4096, 8192}, Shape{5000, 5000}, Shape{4097, 4096}}) {
        SCOPED_TRACE(::testing::PrintToString(shape));
        const auto body = ClaimingSize(*small, shape.width, shape.height);
        ASSERT_FALSE(body.empty()) << "no frame header";
        ASSERT_LT(body.size(), 1000u);
        LogCapture log;
        const PictureResult result = ProcessDownload(body, cache);
        EXPECT_FALSE(result.decoded);
        EXPECT_TRUE(log.ContainsSubstring("too large"));
        ASSERT_TRUE(result.display);
        EXPECT_EQ(result.display->width, 24);  // the earlier download is still what is shown
    }
}

class ProbeLogic : public Behaviour {
  public:
    int configured = 0;
    void Configure(const nlohmann::json&) override { ++configured; }
};

// A behaviour disabled in the file was disabled before it had an owner, and
// disabling asks the owner for its world: a null reference.
TEST(SceneFileBehaviour, DisabledInTheFileIsBuiltDisabled) {
    Registry::Register<ProbeLogic>("FuzzRegressionProbe");
    const auto document = nlohmann::json::parse(R"({"objects": [{"name": "Off", "parts": [
        {"type": "Behaviour", "class": "FuzzRegressionProbe", "enabled": false},
        {"type": "Behaviour", "class": "FuzzRegressionProbe"}]}]})");
    const auto prototypes = ParsePrototypes(document, "fuzz regression");
    ASSERT_EQ(prototypes.size(), 1u);
    const auto object = Build(prototypes.front());

    std::vector<const ProbeLogic*> probes;
    for (const auto& part : object->Parts())
        if (const auto* probe = dynamic_cast<const ProbeLogic*>(part.get())) probes.push_back(probe);
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_FALSE(probes[0]->Enabled());
    EXPECT_TRUE(probes[1]->Enabled());
    for (const auto* probe : probes) {
        EXPECT_EQ(&probe->Owner(), object.get());
        EXPECT_EQ(probe->configured, 1);
    }
}

// Whole-number fields read from JSON numbers of any size: a fraction beyond
// int's range was converted anyway, which is undefined (and gave nonsense).
struct NumberCase {
    const char* name;
    const char* part;
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) { return out << c.name; }

class OutOfRangeNumber : public ::testing::TestWithParam<NumberCase> {
  protected:
};

TEST_P(OutOfRangeNumber, RefusesTheFileByName) {
    TempFolder folder;
    std::filesystem::create_directories(folder.File("Prefabs"));
    std::ofstream(folder.File("Prefabs/Numbers.json")) << R"({"objects": [{"name": "N", "parts": [)" << GetParam().part
                                                         << "]}]}";
    Resources::SetRoots({folder.Path()});
    try {
        Resources::Instantiate("Prefabs/Numbers");
        FAIL() << "built";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("Prefabs/Numbers"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OutOfRangeNumber,
    ::testing::Values(NumberCase{"Voices", R"({"type": "AudioSource", "voices": 2.2e45})"},
                      NumberCase{"SortOrder", R"({"type": "Canvas", "sortOrder": 9223372036854775807})"},
                      NumberCase{"ClickArgument", R"({"type": "Button", "onClick": {"arg": -1e300}})"},
                      NumberCase{"MeshIndex", R"({"type": "MeshRenderer", "mesh": {"positions": [0, 0, 1, 0, 1, 1],
                                                  "indices": [0, 1, -3e12]}})"},
                      NumberCase{"MeshColour", R"({"type": "MeshRenderer", "mesh": {"positions": [0, 0],
                                                   "colors": [1e10, 0, 0, 255]}})"}),
    ::testing::PrintToStringParamName());

TEST(InRangeNumber, FractionsInWholeNumberFieldsStillBuild) {
    const auto document = nlohmann::json::parse(
        R"({"objects": [{"parts": [{"type": "AudioSource", "voices": 2.5}, {"type": "Canvas", "sortOrder": -3.9}]}]})");
    const auto object = Build(ParsePrototypes(document, "fuzz regression").front());
    ASSERT_NE(object->Get<Canvas>(), nullptr);
    EXPECT_EQ(object->Get<Canvas>()->sortOrder, -3);
}

}  // namespace
