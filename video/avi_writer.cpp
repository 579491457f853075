// The AVI calls with the least behaviour: no recording is ever open.
#include "video/avi_writer.h"

#include "foundation/string.h"

namespace {
String& lastPath() {
    static String path;
    return path;
}
}  // namespace

void startAviRecording(const char* path) {
    stopAviRecording();
    lastPath() = String(path ? path : "");
}
void stopAviRecording() {}
int isAviRecording() { return 0; }
const char* aviFileName() { return lastPath().c_str(); }
void addAviVideoFrame(int, int, const uint8_t*, const uint32_t*) {}
void addAviAudio(const int16_t*, int) {}
