#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A suite whose tests close and reopen the one process-wide audio device: it leaves the device
// as it found it, or every later test in this process plays into nothing. Each test also gets an
// empty folder of its own for the sound files it writes.
class AudioDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` to `name` in the test's folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes);

    std::filesystem::path dir;

private:
    static inline bool deviceWasOpen = false;
};

// The same, on a stepped silent output: sound plays only as far as the test advances it
// (AudioDevice::Advance), so what streams, finishes and falls silent can be followed exactly.
class SteppedAudioDeviceTest : public AudioDeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
