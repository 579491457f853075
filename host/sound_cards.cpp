// The HardSID card library through dlopen. A plain file name makes the
// dynamic loader search only its own path (LD_LIBRARY_PATH, the cache, the
// system folders), never the current folder.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/sound.h"

namespace {
template <class F>
void lookUp(void* handle, const char* name, F& entry) {
    entry = reinterpret_cast<F>(dlsym(handle, name));
}
void unloadLibrary(void* handle) { dlclose(handle); }
}  // namespace

CardLibrary loadCardLibrary(const char* name) {
    CardLibrary lib;
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return lib;
    lib.handle = handle;
    lookUp(handle, "InitHardSID_Mapper", lib.initMapper);
    lookUp(handle, "GetHardSIDCount", lib.cardCount);
    lookUp(handle, "MuteHardSID_Line", lib.muteLine);
    lookUp(handle, "WriteToHardSID", lib.write);
    lookUp(handle, "ReadFromHardSID", lib.read);
    lookUp(handle, "SetDebug", lib.setDebug);
    lib.unload = unloadLibrary;
    lib.cardListText = readCardListText();
    return lib;
}

String readCardListText() {
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    else
        return String("");
    std::FILE* f = std::fopen((folder + "/varno/hardsid.txt").c_str(), "rb");
    if (!f) return String("");
    std::string text;
    char chunk[1024];
    size_t n;
    // The list is a few lines; a huge file is read only in part.
    while (text.size() < 65536 && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
    return String(text.c_str());
}
