// Where a part below the shell sends lines for the start-up log: a function
// and the context it is called with. The shell owns the log and hands a sink
// to the parts that write into it; the default sink drops the text.
#pragma once

struct LogSink {
    void (*write)(void* context, const char* text) = nullptr;
    void* context = nullptr;

    void operator()(const char* text) const {
        if (write) write(context, text);
    }
};
