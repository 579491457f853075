/*
 * Collects start-up text in one mutex-guarded log, whether appended directly or through the sink,
 * and can echo each piece as it arrives. The echo function runs with the lock held, so it must not
 * append to or read the log itself.
 */
#include "shell/startup_log.h"

#include <mutex>
#include <string>

namespace {
// Made on first use, so appends from other static initialisers find it.
struct Log {
    std::mutex lock;
    std::string text;
    void (*echo)(const char* text) = nullptr;
};
Log& theLog() {
    static Log log;
    return log;
}
}  // namespace

void appendStartupLog(const char* text) {
    if (!text) return;
    Log& log = theLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.text += text;
    if (log.echo) log.echo(text);
}

void echoStartupLog(void (*echo)(const char* text)) {
    Log& log = theLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.echo = echo;
}

String startupLogText() {
    Log& log = theLog();
    std::lock_guard<std::mutex> guard(log.lock);
    return String(log.text.c_str());
}

LogSink startupLogSink() {
    LogSink sink;
    sink.write = [](void*, const char* text) { appendStartupLog(text); };
    return sink;
}
