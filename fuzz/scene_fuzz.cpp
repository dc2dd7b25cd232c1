// The scene and template file loader: JSON text → prototypes → scene objects.
// Any document either builds or is refused with a ResourceError or a JSON
// exception; anything else (a crash, another exception, a leak) is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzQuiet.h"
#include "platform/image/Image.h"
#include "platform/resources/Prototype.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/TempFolder.h"

namespace {

// A logic class scene files may name, so that behaviour parts can be made too.
class FuzzLogic : public eng::Behaviour {
  public:
    void Configure(const nlohmann::json& fields) override { (void)fields.dump(); }
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> TinyJpeg() {
    const eng::Image picture{4, 4, std::vector<uint8_t>(4 * 4 * 4, 200)};
    return eng::EncodeJpeg(picture, 75).value();
}

// A mono 16-bit WAV of eight silent samples.
std::vector<uint8_t> TinyWav() {
    constexpr uint32_t kRate = 8000, kDataBytes = 16;
    std::vector<uint8_t> wav;
    auto text = [&](const char* four) { wav.insert(wav.end(), four, four + 4); };
    auto little = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    text("RIFF"), little(36 + kDataBytes, 4), text("WAVE");
    text("fmt "), little(16, 4), little(1, 2), little(1, 2), little(kRate, 4), little(kRate * 2, 4), little(2, 2),
        little(16, 2);
    text("data"), little(kDataBytes, 4);
    wav.resize(wav.size() + kDataBytes, 0);
    return wav;
}

// Resources scene files may name: "Art/dot" and "Sounds/tick"; anything else is missing.
const eng::TempFolder& ResourceFolder() {
    static const eng::TempFolder folder;
    return folder;
}

void MakeResources() {
    const auto& folder = ResourceFolder();
    std::filesystem::create_directories(folder.File("Art"));
    std::filesystem::create_directories(folder.File("Sounds"));
    WriteFile(folder.File("Art/dot.jpg"), TinyJpeg());
    WriteFile(folder.File("Sounds/tick.wav"), TinyWav());
    eng::Resources::SetRoots({folder.Path()});
}

// Background clip loads run in the foreground here: a worker thread still
// decoding when an input ends would race the leak check and the next input.
void LoadInForeground(std::vector<eng::ObjectPrototype>& prototypes) {
    for (auto& prototype : prototypes) {
        for (auto& part : prototype.parts)
            if (part.data.is_object()) part.data.erase("background");
        LoadInForeground(prototype.children);
    }
}

void BuildAll(const std::vector<eng::ObjectPrototype>& prototypes) {
    for (const auto& prototype : prototypes) {
        try {
            const auto object = eng::Build(prototype);
        } catch (const eng::ResourceError&) {
        } catch (const nlohmann::json::exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    MakeResources();
    eng::Registry::Register<FuzzLogic>("FuzzLogic");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    std::vector<eng::ObjectPrototype> prototypes;
    try {
        prototypes = eng::ParsePrototypes(document, "fuzz");
    } catch (const eng::ResourceError&) {
        return 0;
    }
    LoadInForeground(prototypes);
    BuildAll(prototypes);
    return 0;
}
