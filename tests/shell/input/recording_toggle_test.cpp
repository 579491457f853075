// The recording toggles that the hotkeys and the Video and Sound pages share:
// a recording that cannot start says "... FAILED" and leaves the status line
// as it was; with every numbered name taken none starts, so no earlier
// recording is written over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/host_services.h"
#include "shell/input_handler.h"
#include "shell/input_links.h"

namespace {

std::string shownStatus;
void recordStatus(const char* text) { shownStatus = text; }

// The toggles name their files in the current folder: each test runs in a
// folder of its own.
class RecordingToggle : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() / ("vrn_toggle_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        savedStatus = hostServices.statusText;
        hostServices.statusText = recordStatus;
        shownStatus = "untouched";
    }
    void TearDown() override {
        hostServices.statusText = savedStatus;
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path previous, folder;
    void (*savedStatus)(const char*) = nullptr;
};

TEST_F(RecordingToggle, ARecordingThatCannotStartSaysFailedAndSetsNoStatus) {
    // No sound output exists here, so no WAV can start.
    String message;
    EXPECT_EQ(programInputLinks().toggleWavRecording(message), 0);
    EXPECT_STREQ(message.c_str(), "Sound Sampling FAILED");
    EXPECT_EQ(shownStatus, "untouched");
}

TEST_F(RecordingToggle, WithEveryNameTakenNoneStartsAndNoneIsWrittenOver) {
    const struct { const char* pattern; int (InputLinks::*toggle)(String&); const char* failed; } cases[] = {
        {"vrn%d.wav", &InputLinks::toggleWavRecording, "Sound Sampling FAILED"},
        {"vrn%d.avi", &InputLinks::toggleAviRecording, "AVI Recording FAILED"},
    };
    for (const auto& c : cases) {
        char name[32];
        for (int n = 0; n < 1000; n++) {
            std::snprintf(name, sizeof name, c.pattern, n);
            std::FILE* f = std::fopen(name, "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("kept", f);
            std::fclose(f);
        }
        String message;
        EXPECT_EQ((programInputLinks().*c.toggle)(message), 0) << c.pattern;
        EXPECT_STREQ(message.c_str(), c.failed);
        EXPECT_EQ(shownStatus, "untouched") << c.pattern;
        std::snprintf(name, sizeof name, c.pattern, 999);
        EXPECT_EQ(std::filesystem::file_size(name), 4u) << c.pattern << ": the last name is written over";
    }
}

}  // namespace
