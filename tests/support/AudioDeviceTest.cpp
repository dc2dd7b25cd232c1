/*
 * Closes and reopens the one audio device around a suite and gives each test a folder named after
 * it; the stepped variant swaps in its own output between the base class's set-up and tear-down.
 */
#include "support/AudioDeviceTest.h"

#include <cstdlib>
#include <fstream>

#include "platform/audio/AudioDevice.h"

namespace fs = std::filesystem;

void AudioDeviceTest::SetUpTestSuite() {
    // Run straight from a shell, not only under ctest: OpenAL Soft reads this before its first
    // device opens.
    setenv("ALSOFT_DRIVERS", "null", 0);
    deviceWasOpen = eng::AudioDevice::IsOpen();
}

void AudioDeviceTest::TearDownTestSuite() {
    eng::AudioDevice::Shutdown();
    // A device that was closed before the suite stays closed.
    if (deviceWasOpen) eng::AudioDevice::Init();
}

void AudioDeviceTest::SetUp() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(::testing::TempDir()) / (std::string(test->test_suite_name()) + "_" + test->name());
    // A run that was broken off may have left files here.
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void AudioDeviceTest::TearDown() { fs::remove_all(dir); }

std::string AudioDeviceTest::WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

void SteppedAudioDeviceTest::SetUp() {
    AudioDeviceTest::SetUp();
    // The open device goes first, so the stepped output starts anew.
    eng::AudioDevice::Shutdown();
    ASSERT_TRUE(eng::AudioDevice::InitStepped());
}

void SteppedAudioDeviceTest::TearDown() {
    eng::AudioDevice::Shutdown();
    AudioDeviceTest::TearDown();
}
