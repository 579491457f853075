// AVI recording: the RIFF layout and its stream headers (the machine's own
// frame rate, 16-bit mono PCM), the size limit's next file, refused input,
// and with the real machine: Debian's ffprobe reads the file, and a frame
// ffmpeg decodes is the screenshot of the same frame.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_roms.h"
#include "tests/video/display_fixture.h"
#include "video/avi_writer.h"

using namespace videotest;

namespace {

std::vector<uint8_t> readFile(const std::string& path) { return vrntest::fileBytes(path); }
// RIFF fields are little-endian, so the byte at the lowest offset is the least significant: FF 88
// 00 00 reads as 0x000088FF. Nothing here checks bounds; the caller must know that four bytes
// follow the offset.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at] | b[at + 1] << 8); }
std::string id(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }
// The shell's exit status is the answer: "command -v" ends with 0 when the tool is on the PATH.
// Its output is discarded so that it does not mix with the test log.
int haveTool(const char* name) { return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0; }
// Collects standard output only; a command that should have its error messages checked must add
// "2>&1" itself. The exit status is dropped, and a pipe that cannot be opened gives an empty
// string, so callers have to judge the text.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// What a file holds, read the way a player would: the stream headers and
// formats of "hdrl", the chunks of "movi" and the entries of "idx1".
struct AviFile {
    // Says that the RIFF and AVI signatures were found, not that each chunk was sound. A damaged
    // chunk shows up in the counts and sizes instead.
    int valid = 0;
    uint32_t riffSize = 0;
    uint32_t streams = 0, frames = 0;
    struct Stream {
        std::string type;
        uint32_t scale = 0, rate = 0, length = 0;
        std::vector<uint8_t> format;
    };
    std::vector<Stream> stream;
    std::map<std::string, int> chunks;
    std::vector<uint8_t> audio;
    std::vector<std::vector<uint8_t>> video;
    size_t indexEntries = 0;

    explicit AviFile(const std::vector<uint8_t>& b) {
        // A RIFF file opens with "RIFF", a 32-bit size and the form type, 12 bytes together; the
        // first chunk follows at offset 12.
        if (b.size() < 12 || id(b, 0) != "RIFF" || id(b, 8) != "AVI ") return;
        riffSize = u32(b, 4);
        walk(b, 12, b.size());
        valid = 1;
    }
    // Reads chunks from one range and calls itself for lists, so the nesting is flattened:
    // headers, frames and index all land in the same members, in file order.
    void walk(const std::vector<uint8_t>& b, size_t at, size_t end) {
        while (at + 8 <= end) {
            const std::string name = id(b, at);
            const uint32_t size = u32(b, at + 4);
            const size_t body = at + 8;
            // A chunk that claims more than its parent holds ends this level, which keeps the
            // reads below inside the buffer for the copied bodies.
            if (body + size > end) return;
            if (name == "LIST") {
                // A list's body starts with its own four-letter type, which is skipped; chunks
                // begin after it, and the list's size counts those four bytes.
                walk(b, body + 4, body + size);
            } else if (name == "avih") {
                frames = u32(b, body + 16);
                streams = u32(b, body + 24);
            } else if (name == "strh") {
                Stream s;
                s.type = id(b, body);
                s.scale = u32(b, body + 20);
                s.rate = u32(b, body + 24);
                s.length = u32(b, body + 32);
                stream.push_back(s);
            } else if (name == "strf" && !stream.empty()) {
                // A format chunk carries no stream number. It belongs to the stream header read
                // just before it, so one without any header falls through to the count of other
                // chunks.
                stream.back().format.assign(b.begin() + long(body), b.begin() + long(body + size));
            } else if (name == "idx1") {
                // One index entry is 16 bytes: chunk name, flags, offset and size.
                indexEntries = size / 16;
            } else {
                chunks[name]++;
                if (name == "01wb") audio.insert(audio.end(), b.begin() + long(body), b.begin() + long(body + size));
                if (name == "00db") video.emplace_back(b.begin() + long(body), b.begin() + long(body + size));
            }
            // Chunks start on even offsets, and the padding byte is not part of the stored size. A
            // chunk of 5 bytes is followed by one byte of padding, and without this step the next
            // name would be read one byte early.
            at = body + size + (size & 1);
        }
    }
};

// The writer is driven through free functions, so its settings outlive a single test. The fixture
// therefore puts them back both before and after each test, and works in a temporary folder so
// that tests can use bare file names.
class AviTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vrn_avi_XXXXXX";
        folder = mkdtemp(pattern);
        old = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        setAviSizeLimit(1000000000);
        setAviStreamFormat(985248, 19656, 44100);
    }
    void TearDown() override {
        // Comes first so that a test that stopped early on a failed assertion does not leave a
        // recording open while its folder is deleted.
        stopAviRecording();
        setAviSizeLimit(1000000000);
        setAviStreamFormat(985248, 19656, 44100);
        // The display was built on a reference to the machine, so it goes first.
        display.reset();
        c64.reset();
        // The process leaves the folder before it is removed; the saved path was allocated by
        // getcwd and is released with free.
        EXPECT_EQ(chdir(old), 0);
        std::free(old);
        EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
        DisplayTest::TearDown();
    }
    // A 4-bit frame of w x h in one colour.
    static std::vector<uint8_t> plainFrame(int w, int h, int colour) {
        // Rows hold two pixels a byte and are padded to a multiple of four bytes: 384 pixels give
        // 192 bytes, while 100 pixels give 50, padded to 52.
        const int row = ((w + 1) / 2 + 3) & ~3;
        // Multiplying by 17 copies the colour into both halves of the byte: 6 becomes 0x66.
        // Colours must stay within 0 to 15.
        return std::vector<uint8_t>(size_t(row * h), uint8_t(colour * 17));
    }
    void boot() {
        bootMachine(c64, 150);
        // A fatal assertion inside a helper returns only from that helper, so it has to be asked
        // for here before the machine is used.
        if (::testing::Test::HasFatalFailure()) return;
        display = std::make_unique<Display>(0, *c64, *config);
        textScreenDisplay = display.get();
        display->updateMode = UpdateFrame;
        display->syncRate = SyncUnlimited;
    }
    // Runs and renders frames; the display adds each to the recording, the
    // SID's samples go to its audio stream.
    void recordFrames(int frames) {
        std::vector<int16_t> samples(size_t(c64->sid.getTakeLimit() + 1));
        for (int i = 0; i < frames; i++) {
            c64->runUntil(0);
            const int n = c64->takeSoundSamples(samples.data());
            // The audio call counts bytes, and a sample has two.
            addAviAudio(samples.data(), 2 * n);
            display->renderAndPace(FrameTimer::frameTick());
        }
    }
    std::string folder;
    char* old = nullptr;
    std::unique_ptr<C64> c64;
    const uint32_t palette[16] = {0x000000, 0xFFFFFF, 0x880000, 0xAAFFEE, 0xCC44CC, 0x00CC55, 0x0000AA, 0xEEEE77,
                                  0xDD8855, 0x664400, 0xFF7777, 0x333333, 0x777777, 0xAAFF66, 0x0088FF, 0xBBBBBB};
};

}  // namespace

TEST_F(AviTest, LayoutAndStreamsAtTheMachinesFrameRate) {
    struct Case {
        uint32_t frequency, cycles;
        double fps;
    } cases[] = {{985248, 19656, 50.1245}, {1022727, 17095, 59.826}, {1022727, 16768, 60.992}};
    for (const Case& c : cases) {
        setAviStreamFormat(c.frequency, c.cycles, 44100);
        startAviRecording("rate.avi");
        ASSERT_TRUE(isAviRecording());
        EXPECT_STREQ(aviFileName(), "rate.avi");
        std::vector<uint8_t> frame = plainFrame(384, 272, 6);
        // 882 samples are a fiftieth of a second at 44,100 Hz. Ten such blocks make the 8,820
        // samples, or 17,640 bytes, checked below.
        std::vector<int16_t> sound(882, 1234);
        for (int i = 0; i < 10; i++) {
            addAviVideoFrame(384, 272, frame.data(), palette);
            addAviAudio(sound.data(), 2 * 882);
        }
        stopAviRecording();
        EXPECT_FALSE(isAviRecording());
        std::vector<uint8_t> bytes = readFile("rate.avi");
        AviFile avi(bytes);
        ASSERT_TRUE(avi.valid);
        SCOPED_TRACE(c.cycles);
        // The RIFF size leaves out the eight bytes of the name and of the size field itself.
        EXPECT_EQ(avi.riffSize, bytes.size() - 8);
        EXPECT_EQ(avi.streams, 2u);
        EXPECT_EQ(avi.frames, 10u);
        ASSERT_EQ(avi.stream.size(), 2u);
        EXPECT_EQ(avi.stream[0].type, "vids");
        EXPECT_EQ(avi.stream[0].rate, c.frequency);
        EXPECT_EQ(avi.stream[0].scale, c.cycles);
        EXPECT_NEAR(double(avi.stream[0].rate) / avi.stream[0].scale, c.fps, 0.001);
        EXPECT_EQ(avi.stream[0].length, 10u);
        // 4-bit BI_RGB, bottom-up, 16 colours after the 40-byte header.
        ASSERT_EQ(avi.stream[0].format.size(), 104u);
        EXPECT_EQ(u16(avi.stream[0].format, 14), 4u);
        // Palette entries are stored blue, green, red, zero, so a little-endian read gives back
        // the 0xRRGGBB value unchanged.
        EXPECT_EQ(u32(avi.stream[0].format, 40 + 4 * 14), palette[14]);
        // 16-bit mono PCM at the sound output's rate, whatever device plays.
        EXPECT_EQ(avi.stream[1].type, "auds");
        EXPECT_EQ(avi.stream[1].rate / avi.stream[1].scale, 44100u);
        EXPECT_EQ(avi.stream[1].length, 8820u);
        ASSERT_EQ(avi.stream[1].format.size(), 18u);
        EXPECT_EQ(u16(avi.stream[1].format, 0), 1u);
        EXPECT_EQ(u16(avi.stream[1].format, 2), 1u);
        EXPECT_EQ(u32(avi.stream[1].format, 4), 44100u);
        EXPECT_EQ(u32(avi.stream[1].format, 8), 88200u);
        EXPECT_EQ(u16(avi.stream[1].format, 12), 2u);
        EXPECT_EQ(u16(avi.stream[1].format, 14), 16u);
        EXPECT_EQ(avi.chunks["00db"], 10);
        EXPECT_EQ(avi.chunks["01wb"], 10);
        // Video and audio chunks are both indexed: ten of each.
        EXPECT_EQ(avi.indexEntries, 20u);
        EXPECT_EQ(avi.audio.size(), 2u * 8820);
    }
}

TEST_F(AviTest, RefusedInputAndStops) {
    stopAviRecording();  // nothing recording: nothing happens
    startAviRecording("/nonexistent-folder/x.avi");
    EXPECT_FALSE(isAviRecording());
    startAviRecording("odd.avi");
    const int16_t s[2] = {1, 2};
    addAviAudio(s, 3);  // half a sample: refused
    addAviAudio(nullptr, 4);
    std::vector<uint8_t> big = plainFrame(400, 300, 1), small = plainFrame(100, 50, 2);
    // The first frame fixes the picture size for the file: 200 pixels are 100 bytes a row, times
    // 100 lines.
    addAviVideoFrame(200, 100, plainFrame(200, 100, 3).data(), palette);
    addAviVideoFrame(400, 300, big.data(), palette);  // cut to the first frame's size
    addAviVideoFrame(100, 50, small.data(), palette);  // padded
    stopAviRecording();
    AviFile avi(readFile("odd.avi"));
    ASSERT_TRUE(avi.valid);
    EXPECT_EQ(avi.chunks["01wb"], 0);
    EXPECT_EQ(avi.streams, 1u);  // no sound, no audio stream
    ASSERT_EQ(avi.video.size(), 3u);
    for (const auto& f : avi.video) EXPECT_EQ(f.size(), 100u * 100);
    EXPECT_EQ(avi.video[1][0], 0x11);
    EXPECT_EQ(avi.video[2][0], 0x22);
    // Rows run from the bottom up, so byte 9,900 starts the top row, while the small frame fills
    // only the lowest 50.
    EXPECT_EQ(avi.video[2][99 * 100], 0);  // above the small frame: padding
}

// Before a file would pass the limit it is closed and the recording goes on
// in the next, each file complete on its own.
TEST_F(AviTest, SizeLimitContinuesInANewFile) {
    // With its 8-byte chunk header a frame takes 52,232 bytes. Five need 261,160 and a sixth would
    // pass the limit, so twelve frames split into 5, 5 and 2.
    setAviSizeLimit(300000);
    startAviRecording("long.avi");
    std::vector<uint8_t> frame = plainFrame(384, 272, 5);  // 52,224 bytes
    for (int i = 0; i < 12; i++) addAviVideoFrame(384, 272, frame.data(), palette);
    EXPECT_TRUE(isAviRecording());
    EXPECT_STREQ(aviFileName(), "long-2.avi");
    stopAviRecording();
    int frames = 0;
    for (const char* name : {"long.avi", "long-1.avi", "long-2.avi"}) {
        std::vector<uint8_t> bytes = readFile(name);
        SCOPED_TRACE(name);
        EXPECT_LE(bytes.size(), 300000u);
        AviFile avi(bytes);
        ASSERT_TRUE(avi.valid);
        EXPECT_EQ(avi.riffSize, bytes.size() - 8);
        // Each file's index covers its own frames only, so the counts match file by file.
        EXPECT_EQ(avi.indexEntries, avi.video.size());
        frames += int(avi.video.size());
    }
    EXPECT_EQ(frames, 12);
}

TEST_F(AviTest, FfprobeReadsARecordingOfTheMachine) {
    VRN_REQUIRE_ROMS();
    if (!haveTool("ffprobe")) GTEST_SKIP() << "ffprobe (Debian's ffmpeg) is not installed";
    boot();
    startAviRecording("machine.avi");
    recordFrames(150);  // 3 s
    stopAviRecording();
    const std::string out = run("ffprobe -v error -show_entries stream=codec_type,codec_name,r_frame_rate,"
                                "sample_rate,channels,bits_per_sample -of default=nw=1 machine.avi 2>&1");
    EXPECT_NE(out.find("codec_type=video"), std::string::npos) << out;
    EXPECT_NE(out.find("codec_type=audio"), std::string::npos) << out;
    EXPECT_NE(out.find("codec_name=pcm_s16le"), std::string::npos) << out;
    EXPECT_NE(out.find("sample_rate=44100"), std::string::npos) << out;
    EXPECT_NE(out.find("channels=1"), std::string::npos) << out;
    EXPECT_NE(out.find("r_frame_rate=13684/273"), std::string::npos) << out;  // 985,248 / 19,656
    // Leaving off the first letter matches both "Error" and "error"; the command sends its error
    // output into the same text.
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
    // Picture and sound last as long as each other.
    const double video = std::atof(run("ffprobe -v error -select_streams v -show_entries stream=duration "
                                       "-of csv=p=0 machine.avi").c_str());
    const double audio = std::atof(run("ffprobe -v error -select_streams a -show_entries stream=nb_frames "
                                       "-of csv=p=0 machine.avi").c_str()) / 44100;
    // 150 frames last about 2.993 seconds; the tolerance is one and a half frames.
    EXPECT_NEAR(video, 150 / 50.1245, 0.03);
    EXPECT_NEAR(audio, video, 0.05);
}

TEST_F(AviTest, DecodedFrameIsTheScreenshotOfThatFrame) {
    VRN_REQUIRE_ROMS();
    if (!haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    boot();
    startAviRecording("shot.avi");
    recordFrames(20);
    ASSERT_EQ(display->saveScreenshot4Bit(), 0);  // the frame just recorded
    stopAviRecording();
    // The filter counts frames from 0, so 19 is the last of the 20 recorded, the one the
    // screenshot shows.
    ASSERT_EQ(std::system("ffmpeg -v error -i shot.avi -vf 'select=eq(n\\,19)' -vframes 1 "
                          "-f rawvideo -pix_fmt rgb24 frame.rgb"),
              0);
    std::vector<uint8_t> rgb = readFile("frame.rgb");
    std::vector<uint8_t> bmp = readFile("vrn0.bmp");
    // The pixels start at byte 118: 14 bytes of file header, 40 of picture header and 16 palette
    // entries of 4 bytes.
    ASSERT_GE(bmp.size(), 118u);
    const int width = int(u32(bmp, 18)), height = int(u32(bmp, 22));
    // Also guards the loop below, which indexes the decoded picture by the screenshot's width and
    // height.
    ASSERT_EQ(rgb.size(), size_t(width * height * 3));
    const int row = ((width + 1) / 2 + 3) & ~3;
    int differ = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // The BMP is bottom-up, 4 bits a pixel, the left one high.
            const uint8_t byte = bmp[118 + size_t((height - 1 - y) * row + x / 2)];
            // Pixel 4 is the high half of byte 2 in its row and pixel 5 the low half.
            const int index = x & 1 ? byte & 15 : byte >> 4;
            const uint32_t colour = u32(bmp, 54 + 4 * size_t(index)) & 0xFFFFFF;
            const uint8_t* p = &rgb[size_t((y * width + x) * 3)];
            // Mismatches are counted and checked once at the end, so a wrong picture gives one
            // failure instead of one per pixel.
            differ += uint32_t(p[0] << 16 | p[1] << 8 | p[2]) != colour;
        }
    EXPECT_EQ(differ, 0);
}
