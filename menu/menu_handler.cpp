// The menu object: its folders, its screen and font, and its state section.
#include "menu/menu_handler.h"

#include "foundation/host_directory.h"
#include "foundation/state_file.h"

namespace {

// A configured folder that can be listed, else the program folder.
String listableOr(const String& folder, const String& fallback) {
    // The folder is opened only to prove that it can be listed, and closed at once; an empty name
    // skips the test and takes the fallback.
    if (folder.length()) {
        if (HostDirectory* listing = openHostDirectory(folder.c_str())) {
            closeHostDirectory(listing);
            return folder;
        }
    }
    return fallback;
}

}  // namespace

MenuHandler::MenuHandler(MenuLinks& menuLinks) : links(menuLinks) {
    const String program = links.programFolder();
    programFolder = listableOr(links.text(MenuText::LoadPath), program);
    cartridgeFolder = listableOr(links.text(MenuText::CartPath), program);
    stateFolder = listableOr(links.text(MenuText::StatePath), program);
    font = new uint8_t[4096];
    // "char.rom" of the program folder, else of the ROM set's, as the
    // overlay screen takes it.
    const String romFolder = links.text(MenuText::RomPath);
    // The array borrows the strings' characters, so program and romFolder must stay alive through
    // the loadTextFont call.
    const char* folders[2] = {program.c_str(), romFolder.c_str()};
    loadTextFont(font, folders, 2);
    textScreen = new TextScreen(font);
    restoreColours();
    // The array has no initialiser in the class, so its marks get their start value here.
    for (int& mark : examineMark) mark = -1;
}

MenuHandler::~MenuHandler() {
    // The screen was built on the font buffer, so it goes first.
    delete textScreen;
    delete[] font;
}

void MenuHandler::restoreColours() {
    textScreen->setBackground(colour(0));
    textScreen->setForeground(colour(1));
}

int saveMenuSection(StateWriter& writer, const MenuStateFields& fields) {
    writer.writeInt(String("MENU"), 1);
    writer.writeStringArray(String("lastDevFileName"), fields.lastDevFileName, MenuHandler::deviceCount);
    writer.writeInt(String("romSet"), fields.romSet);
    writer.writeInt(String("systemMode"), fields.systemMode);
    writer.writeInt(String("reuSize"), fields.reuSize);
    return 1;
}

int loadMenuSection(StateReader& reader, const MenuStateFields& fields) {
    int32_t version = 0;
    reader.readInt(String("MENU"), &version, 1);
    reader.readStringArray(String("lastDevFileName"), fields.lastDevFileName, MenuHandler::deviceCount);
    int32_t value = 0;
    if (reader.readInt(String("romSet"), &value, 0)) fields.romSet = value;
    // A stored 3 or -1 becomes 0; romSet and reuSize are taken over as stored.
    if (reader.readInt(String("systemMode"), &value, 0)) fields.systemMode = value < 0 || value > 2 ? 0 : value;
    if (reader.readInt(String("reuSize"), &value, 0)) fields.reuSize = value;
    return 1;
}

int MenuHandler::saveMenuState(StateWriter& writer) {
    return saveMenuSection(writer, {lastDevFileName, romSet, systemMode, reuSize});
}

int MenuHandler::loadMenuState(StateReader& reader) {
    // The braces bind references to this object's members, so the load writes straight into them.
    return loadMenuSection(reader, {lastDevFileName, romSet, systemMode, reuSize});
}

// The leading :: picks the free function; without it the name would find this member and recurse
// without end.
void MenuHandler::splitPath(const String& path, String& folder, String& file) {
    ::splitPath(path, folder, file);
}

int MenuHandler::compareNames(const String& a, const String& b) {
    auto folded = [](char c) {
        // Signed bytes put codes from 0x80 up before the letters: 0xE4 becomes -28, below 'A' at
        // 65.
        return int8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    };
    for (int i = 0;; i++) {
        // Both ends are tested before either character is read. "DISK" against "disk1" matches for
        // four characters, then a ends at i = 4 and the result is 1.
        const bool aEnds = i >= a.length(), bEnds = i >= b.length();
        if (aEnds) return bEnds ? 0 : 1;
        if (bEnds) return -1;
        const int8_t x = folded(a[i]), y = folded(b[i]);
        if (x != y) return x < y ? 1 : -1;
    }
}
