// The AVI file: RIFF "AVI " holding LIST "hdrl" (the main header and one
// "strl" per stream) in a fixed reserved area padded with a JUNK chunk, LIST
// "movi" with the "00db" video and "01wb" audio chunks as they come, and the
// "idx1" index. The headers are written when the file is closed, once the
// frame size and the stream lengths are known.
#include "video/avi_writer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/string.h"
#include "video/bmp_file.h"

namespace {

constexpr uint32_t headerArea = 1024;  // bytes from offset 12 up to LIST "movi"
constexpr uint32_t moviListAt = 12 + headerArea;

struct IndexEntry {
    char id[4];
    uint32_t offset;  // from the "movi" fourcc
    uint32_t size;
};

struct Stream {
    uint32_t rate = 985248, scale = 19656;
    int sampleRate = 44100;
};

struct AviWriter {
    std::FILE* file = nullptr;
    Stream format;
    int width = 0, height = 0, rowBytes = 0;
    uint32_t palette[16] = {};
    uint32_t frames = 0, samples = 0;
    uint32_t largestAudio = 0;
    uint64_t size = 0;  // bytes in the file
    std::vector<IndexEntry> index;
    int failed = 0;
};

Stream nextFormat;
uint64_t sizeLimit = 1000000000;
AviWriter* writer = nullptr;
String basePath;  // the path the recording was started with
int segment = 0;  // 0 for the first file

String& currentPath() {
    static String path;
    return path;
}

void putId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// A chunk's size field, patched once its body is in: openChunk returns where
// the field is.
size_t openChunk(std::vector<uint8_t>& out, const char* id, const char* listType = nullptr) {
    putId(out, id);
    const size_t sizeAt = out.size();
    put32(out, 0);
    if (listType) putId(out, listType);
    return sizeAt;
}
void closeChunk(std::vector<uint8_t>& out, size_t sizeAt) {
    storeU32LE(out.data() + sizeAt, uint32_t(out.size() - (sizeAt + 4)));
}

void putStreamHeader(std::vector<uint8_t>& out, const char* type, uint32_t scale, uint32_t rate,
                     uint32_t length, uint32_t buffer, uint32_t sampleSize, int width, int height) {
    size_t at = openChunk(out, "strh");
    putId(out, type);
    put32(out, 0);           // handler
    put32(out, 0);           // flags
    put32(out, 0);           // priority, language
    put32(out, 0);           // initial frames
    put32(out, scale);
    put32(out, rate);
    put32(out, 0);           // start
    put32(out, length);
    put32(out, buffer);
    put32(out, 0xFFFFFFFF);  // quality: default
    put32(out, sampleSize);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(width));
    put16(out, uint32_t(height));
    closeChunk(out, at);
}

std::vector<uint8_t> headerList(const AviWriter& w) {
    std::vector<uint8_t> out;
    const uint32_t frameBytes = uint32_t(w.rowBytes * w.height);
    const int hasAudio = w.samples > 0;
    size_t hdrl = openChunk(out, "LIST", "hdrl");
    size_t avih = openChunk(out, "avih");
    put32(out, uint32_t(uint64_t(1000000) * w.format.scale / w.format.rate));
    put32(out, uint32_t(uint64_t(frameBytes) * w.format.rate / w.format.scale + 2u * uint32_t(w.format.sampleRate)));
    put32(out, 0);
    put32(out, 0x10);  // has an index
    put32(out, w.frames);
    put32(out, 0);
    put32(out, hasAudio ? 2 : 1);
    put32(out, frameBytes > w.largestAudio ? frameBytes : w.largestAudio);
    put32(out, uint32_t(w.width));
    put32(out, uint32_t(w.height));
    for (int i = 0; i < 4; i++) put32(out, 0);
    closeChunk(out, avih);

    size_t strl = openChunk(out, "LIST", "strl");
    putStreamHeader(out, "vids", w.format.scale, w.format.rate, w.frames, frameBytes, 0, w.width, w.height);
    // The format is a 4-bit BMP's info header and colour table (rows bottom
    // row first), without the file header.
    size_t strf = openChunk(out, "strf");
    const std::vector<uint8_t> bmp = bmpHeader(w.width, w.height, 4, w.palette);
    out.insert(out.end(), bmp.begin() + 14, bmp.end());
    closeChunk(out, strf);
    closeChunk(out, strl);

    if (hasAudio) {
        strl = openChunk(out, "LIST", "strl");
        putStreamHeader(out, "auds", 2, 2u * uint32_t(w.format.sampleRate), w.samples, w.largestAudio, 2, 0, 0);
        strf = openChunk(out, "strf");
        put16(out, 1);  // PCM
        put16(out, 1);  // mono
        put32(out, uint32_t(w.format.sampleRate));
        put32(out, 2u * uint32_t(w.format.sampleRate));
        put16(out, 2);
        put16(out, 16);
        put16(out, 0);
        closeChunk(out, strf);
        closeChunk(out, strl);
    }
    closeChunk(out, hdrl);
    // The rest of the reserved area is a JUNK chunk.
    const uint32_t used = uint32_t(out.size());
    putId(out, "JUNK");
    put32(out, headerArea - used - 8);
    out.resize(headerArea, 0);
    return out;
}

AviWriter* openWriter(const String& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    // Everything up to the first chunk; the headers are filled in at close.
    std::vector<uint8_t> start(moviListAt + 12, 0);
    std::memcpy(start.data(), "RIFF", 4);
    std::memcpy(start.data() + 8, "AVI ", 4);
    std::memcpy(start.data() + moviListAt, "LIST", 4);
    std::memcpy(start.data() + moviListAt + 8, "movi", 4);
    if (std::fwrite(start.data(), 1, start.size(), f) != start.size()) {
        std::fclose(f);
        std::remove(path.c_str());
        return nullptr;
    }
    AviWriter* w = new AviWriter;
    w->file = f;
    w->format = nextFormat;
    w->size = start.size();
    currentPath() = path;
    return w;
}

// Writes the index and the headers; 1 when the file is complete.
int closeWriter(AviWriter* w) {
    int ok = !w->failed;
    std::vector<uint8_t> tail;
    size_t idx1 = openChunk(tail, "idx1");
    for (const IndexEntry& e : w->index) {
        putId(tail, e.id);
        put32(tail, 0x10);  // key frame
        put32(tail, e.offset);
        put32(tail, e.size);
    }
    closeChunk(tail, idx1);
    const uint32_t moviSize = uint32_t(w->size - moviListAt - 8);
    ok = ok && std::fwrite(tail.data(), 1, tail.size(), w->file) == tail.size();
    const uint64_t total = w->size + tail.size();
    std::vector<uint8_t> head = headerList(*w);
    uint8_t sizes[4];
    storeU32LE(sizes, uint32_t(total - 8));
    ok = ok && std::fseek(w->file, 4, SEEK_SET) == 0 && std::fwrite(sizes, 1, 4, w->file) == 4;
    ok = ok && std::fseek(w->file, 12, SEEK_SET) == 0 && std::fwrite(head.data(), 1, head.size(), w->file) == head.size();
    storeU32LE(sizes, moviSize);
    ok = ok && std::fseek(w->file, moviListAt + 4, SEEK_SET) == 0 && std::fwrite(sizes, 1, 4, w->file) == 4;
    ok = std::fclose(w->file) == 0 && ok;
    delete w;
    return ok;
}

String segmentPath(const String& path, int n) {
    if (n == 0) return path;
    const char* text = path.c_str();
    const char* dot = std::strrchr(text, '.');
    const char* slash = std::strrchr(text, '/');
    std::string stem = dot && (!slash || dot > slash) ? std::string(text, size_t(dot - text)) : std::string(text);
    std::string ext = dot && (!slash || dot > slash) ? std::string(dot) : std::string(".avi");
    return String((stem + "-" + std::to_string(n) + ext).c_str());
}

// One chunk into "movi"; moves on to the next file first when this one
// would pass the size limit. 0 when nothing can be written any more.
int writeChunk(const char* id, const void* data, uint32_t bytes) {
    const uint64_t chunk = 8 + bytes + (bytes & 1);
    const uint64_t indexBytes = 8 + 16 * (writer->index.size() + 1);
    if (writer->size + chunk + indexBytes > sizeLimit && (writer->frames || writer->samples)) {
        AviWriter* old = writer;
        const int width = old->width, height = old->height, rowBytes = old->rowBytes;
        uint32_t palette[16];
        std::memcpy(palette, old->palette, sizeof palette);
        writer = nullptr;
        closeWriter(old);
        writer = openWriter(segmentPath(basePath, ++segment));
        if (!writer) return 0;
        writer->width = width, writer->height = height, writer->rowBytes = rowBytes;
        std::memcpy(writer->palette, palette, sizeof palette);
    }
    if (writer->failed) return 0;
    uint8_t head[8];
    std::memcpy(head, id, 4);
    storeU32LE(head + 4, bytes);
    const uint8_t pad = 0;
    const int ok = std::fwrite(head, 1, 8, writer->file) == 8 &&
                   std::fwrite(data, 1, bytes, writer->file) == bytes &&
                   (!(bytes & 1) || std::fwrite(&pad, 1, 1, writer->file) == 1);
    if (!ok) {
        writer->failed = 1;
        return 0;
    }
    IndexEntry e;
    std::memcpy(e.id, id, 4);
    e.offset = uint32_t(writer->size - (moviListAt + 8));
    e.size = bytes;
    writer->index.push_back(e);
    writer->size += chunk;
    return 1;
}

}  // namespace

void setAviStreamFormat(uint32_t systemFrequency, uint32_t cyclesPerFrame, int sampleRate) {
    if (systemFrequency && cyclesPerFrame) {
        nextFormat.rate = systemFrequency;
        nextFormat.scale = cyclesPerFrame;
    }
    if (sampleRate > 0) nextFormat.sampleRate = sampleRate;
}

void setAviSizeLimit(uint64_t bytes) { sizeLimit = bytes; }

void startAviRecording(const char* path) {
    stopAviRecording();
    basePath = String(path ? path : "");
    currentPath() = basePath;
    segment = 0;
    if (basePath.length()) writer = openWriter(basePath);
}

void stopAviRecording() {
    if (!writer) return;
    AviWriter* w = writer;
    writer = nullptr;
    closeWriter(w);
}

int isAviRecording() { return writer != nullptr; }
const char* aviFileName() { return currentPath().c_str(); }

void addAviVideoFrame(int width, int height, const uint8_t* pixels, const uint32_t* palette) {
    if (!writer || !pixels || width <= 0 || height <= 0) return;
    const int rowBytes = bmpRowBytes(width, 4);
    if (!writer->width) {
        // The first frame fixes the stream's format.
        writer->width = width;
        writer->height = height;
        writer->rowBytes = rowBytes;
        if (palette) std::memcpy(writer->palette, palette, sizeof writer->palette);
    }
    const uint8_t* data = pixels;
    if (width != writer->width || height != writer->height) {
        // Bottom rows first in both: the lowest rows line up.
        static std::vector<uint8_t> fitted;
        fitted.assign(size_t(writer->rowBytes * writer->height), 0);
        const int rows = height < writer->height ? height : writer->height;
        const int bytes = rowBytes < writer->rowBytes ? rowBytes : writer->rowBytes;
        for (int r = 0; r < rows; r++)
            std::memcpy(fitted.data() + size_t(r * writer->rowBytes), pixels + size_t(r * rowBytes), size_t(bytes));
        data = fitted.data();
    }
    if (writeChunk("00db", data, uint32_t(writer->rowBytes * writer->height))) writer->frames++;
}

void addAviAudio(const int16_t* samples, int byteCount) {
    if (!writer || !samples || byteCount <= 0 || (byteCount & 1)) return;
    if (writeChunk("01wb", samples, uint32_t(byteCount))) {
        writer->samples += uint32_t(byteCount / 2);
        if (uint32_t(byteCount) > writer->largestAudio) writer->largestAudio = uint32_t(byteCount);
    }
}
