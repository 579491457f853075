// The command line and the path helpers it uses: every argument split at
// newlines, parsed as the program parses its own, and every argument run
// through the path helpers the session and the media use.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/path_names.h"
#include "shell/session.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments{"vrn"};
    std::string current;
    for (size_t i = 0; i < size && arguments.size() < 64; i++) {
        if (data[i] == '\n' || data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    arguments.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());

    for (const std::string& a : arguments) {
        String path(a.c_str());
        getFileType(path);
        folderOfPath(a.c_str());
        String folder, file, name;
        splitPath(path, folder, file);
        int index = 0, hasComma = 0;
        cutIndexSuffix(path, name, index, hasComma);
    }
    auto session = std::make_unique<EmulatorSession>();
    session->setCommandLine(String(fuzz::workFolder().c_str()), int(argv.size()), argv.data());
    session->parseCommandLine();
    return 0;
}
