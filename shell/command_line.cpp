// The command line: "VRN [file[,index]] [-cfg name] [-fastload] [-normalload]
// [-autorun] [-manualrun] [-window] [-hardsid id]", options without regard to
// case, arguments in their order.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "foundation/path_names.h"
#include "shell/session.h"
#include "shell/startup_log.h"

const char* const kCommandLineSyntax =
    "VRN [filename.{prg/p00/p01/t64/d64/g41/g64/tap/crt/c64}[,index]] \n"
    " [-cfg filename] [-fastload] [-normalload] [-autorun] [-manualrun] [-window] [-hardsid id]\n";

// The match is case-sensitive, unlike the option tests in parseCommandLine, and no option's value
// is skipped, so "-cfg -h" also counts as asking for help.
bool asksForHelp(int argc, const char* const argv[]) {
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// Must run before parseCommandLine, which reads nothing but this list. The list is cleared first,
// so a second call replaces the arguments instead of appending to them; argv[0] is left out.
void EmulatorSession::setCommandLine(const String& folder, int argc, const char* const argv[]) {
    programFolder = folder;
    arguments.clear();
    for (int i = 1; i < argc; i++) arguments.add(new String(argv[i]));
}

void EmulatorSession::parseCommandLine() {
    // Held for the whole pass, because the options and the file names are stored in the shared
    // sessionLink.files.
    std::lock_guard<std::mutex> guard(sessionLink.lock);
    SessionFiles& f = sessionLink.files;
    for (int i = 0; i < arguments.count(); i++) {
        const String& argument = *arguments.at(i);
        const char* a = argument.c_str();
        if (strcasecmp(a, "?") == 0) {
            // The loop goes on after this, so arguments behind the "?" still take effect.
            syntaxError = 1;
            appendStartupLog("\nSYNTAX:\n");
            appendStartupLog(kCommandLineSyntax);
        } else if (strcasecmp(a, "-NORMALLOAD") == 0) {
            f.fastLoad = 0;
        } else if (strcasecmp(a, "-FASTLOAD") == 0) {
            f.fastLoad = 1;
        } else if (strcasecmp(a, "-MANUALRUN") == 0) {
            f.autoRun = 0;
        } else if (strcasecmp(a, "-AUTORUN") == 0) {
            f.autoRun = 1;
        } else if (strcasecmp(a, "-WINDOW") == 0) {
            // accepted, no effect
        } else if (strcasecmp(a, "-CFG") == 0) {
            // The extra ++i consumes the value, which would otherwise be taken for a file name on
            // the next turn. When -cfg comes last, configFile keeps its value.
            if (i + 1 < arguments.count()) configFile = *arguments.at(++i);
        } else if (strcasecmp(a, "-HARDSID") == 0) {
            if (i + 1 < arguments.count()) ++i;  // the card number is not used
        } else if (a[0] == '-') {
            // Not a file name either: named, and otherwise ignored.
            std::fprintf(stderr, "vrn: unknown option %s ignored (vrn --help lists them)\n", a);
        } else {
            String name;
            int index, hasComma;
            cutIndexSuffix(argument, name, index, hasComma);
            // With several files, the index of the last one stored as an autostart type stands.
            if (isAutostartType(storeFileByType(f, name))) f.autostartIndex = index;
        }
    }
}
