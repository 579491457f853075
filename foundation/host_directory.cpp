/*
 * Wraps the host's folder calls for browsing. openHostDirectory takes a complete, filtered and
 * sorted snapshot, readHostDirectory walks through it by index, and closeHostDirectory frees it,
 * so files created or deleted in between do not show up. The current-folder functions act on the
 * whole process, and so also change what a listing opened with a relative path refers to.
 */
#include "foundation/host_directory.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Every matching entry is read at open, so a listing holds no host handle and
// listings do not interfere; entries come out in byte order of their names.
struct HostDirectory {
    std::vector<HostDirectoryEntry> entries;
    size_t entriesRead = 0;
    // The copy handed to the caller; the next read overwrites it, while the sorted entries stay
    // untouched.
    HostDirectoryEntry entry;
};

namespace {
bool isFolder(const std::string& folder, const dirent* found) {
    if (found->d_type == DT_DIR) return true;
    // Links and file systems that report no type need a stat, which follows the link; a link to
    // nothing fails there and counts as no folder.
    if (found->d_type != DT_LNK && found->d_type != DT_UNKNOWN) return false;
    struct stat info;
    std::string path = (folder.empty() ? std::string("./") : folder) + found->d_name;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

HostDirectory* openHostDirectory(const char* folderText) {
    // The text is a folder ending in "/" followed by the start of the names to
    // list; "*.*" after it matches every rest of a name.
    const std::string text = folderText ? folderText : "";
    const size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    // "/home/user/ga" splits into folder "/home/user/" and prefix "ga"; without a slash the whole
    // text is the prefix, looked up in the current folder.
    const std::string prefix = slash == std::string::npos ? text : text.substr(slash + 1);

    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return nullptr;
    HostDirectory* listing = new HostDirectory;
    while (const dirent* found = readdir(dir)) {
        const size_t length = strnlen(found->d_name, sizeof found->d_name);
        // The length test comes first so that the comparison stays within the name. It is
        // case-sensitive, and an empty prefix matches everything.
        if (length < prefix.size() || prefix.compare(0, prefix.size(), found->d_name, prefix.size()) != 0)
            continue;
        // Zeroing the entry supplies the terminator, as the copy below takes at most 255
        // characters.
        HostDirectoryEntry entry = {};
        entry.isDirectory = isFolder(folder, found) ? 1 : 0;
        std::memcpy(entry.name, found->d_name, std::min(length, sizeof entry.name - 1));
        listing->entries.push_back(entry);
    }
    closedir(dir);
    if (listing->entries.empty()) {
        delete listing;
        return nullptr;
    }
    std::sort(listing->entries.begin(), listing->entries.end(),
              [](const HostDirectoryEntry& a, const HostDirectoryEntry& b) {
                  return std::strcmp(a.name, b.name) < 0;
              });
    return listing;
}

HostDirectoryEntry* readHostDirectory(HostDirectory* listing) {
    if (!listing || listing->entriesRead >= listing->entries.size()) return nullptr;
    listing->entry = listing->entries[listing->entriesRead++];
    return &listing->entry;
}

void closeHostDirectory(HostDirectory* listing) { delete listing; }

int setHostCurrentDirectory(const char* path) { return path && chdir(path) == 0; }

int getHostCurrentDirectory(int size, char* buffer) {
    std::string path(256, '\0');
    // Doubles the buffer for as long as getcwd reports it too small; any other error, or a size
    // past the limit, ends in 0.
    while (!getcwd(path.data(), path.size())) {
        if (errno != ERANGE || path.size() > (1u << 20)) return 0;
        path.resize(path.size() * 2);
    }
    const size_t length = std::strlen(path.c_str());
    if (!buffer || size <= 0) return int(length + 1);
    // For "/tmp", a size of 5 copies the text and returns 4, while a size of 4 returns 5. A result
    // of at least size thus means that nothing was copied.
    if (length + 1 > size_t(size)) {
        buffer[0] = 0;  // a caller that does not check the result sees no path
        return int(length + 1);
    }
    std::memcpy(buffer, path.c_str(), length + 1);
    return int(length);
}

const char* listHostDrives() {
    static std::string drives;
    std::string home;
    // HOME takes precedence; when it is unset or empty, the user database supplies the folder.
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) {
        home = user->pw_dir;
    }
    if (!home.empty() && home.back() != '/') home += '/';
    // Starts as two zero bytes; the first becomes "/", the second remains as its terminator.
    std::string list(2, '\0');
    list[0] = '/';
    // A home folder of "/" is left out, so the root is not listed twice.
    if (!home.empty() && home != "/") {
        list += home;
        list.push_back('\0');
    }
    list.push_back('\0');
    drives.swap(list);
    return drives.c_str();
}
