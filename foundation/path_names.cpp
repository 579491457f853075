/*
 * Takes file names apart as plain text and does the few file operations that go with them. The
 * type, folder and index functions look only at the characters, so the file need not exist.
 * replaceFile builds the new content beside the target and swaps it in as its last step, while
 * firstFreeFileName probes the folder through pathExists and creates nothing.
 */
#include "foundation/path_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

FileType getFileType(const String& path) {
    int n = path.length();
    if (n < 4) return FileType::Other;
    char ext[5];
    // toupper and isdigit accept only unsigned char values or EOF, so bytes above 127 need the
    // cast.
    for (int i = 0; i < 4; i++) ext[i] = char(std::toupper((unsigned char)path[n - 4 + i]));
    ext[4] = 0;
    std::string e(ext);
    if (e == ".PRG") return FileType::Prg;
    if (e[0] == '.' && e[1] == 'P' && std::isdigit((unsigned char)e[2]) && std::isdigit((unsigned char)e[3]))
        return FileType::P00;
    if (e == ".T64") return FileType::T64;
    if (e == ".D64") return FileType::D64;
    if (e == ".TAP") return FileType::Tap;
    if (e == ".CRT") return FileType::Crt;
    if (e == ".G64" || e == ".G41") return FileType::G64;
    if (e == ".C64") return FileType::State;
    return FileType::Other;
}

String folderOfPath(const char* path) {
    if (!path) return String();
    std::string p(path);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return String();
    return String(p.substr(0, slash + 1).c_str());
}

void splitPath(const String& path, String& folder, String& file) {
    folder = folderOfPath(path.c_str());
    // Since folder is an exact leading part of path, the rest starts at its length; a path ending
    // in "/" gives an empty file.
    file = String(path.c_str() + folder.length());
}

void cutIndexSuffix(const String& argument, String& name, int& index, int& hasComma) {
    std::string a(argument.c_str());
    size_t comma = a.rfind(',');
    // "disk.d64,3" gives the name "disk.d64" and index 3. In "a,b/c.d64" a slash follows the
    // comma, so the comma belongs to a folder name and the argument stays whole. "disk.d64,x"
    // still loses its suffix and sets hasComma, but keeps index 9999.
    hasComma = comma != std::string::npos && a.find('/', comma) == std::string::npos;
    index = 9999;
    if (!hasComma) {
        name = argument;
        return;
    }
    name = String(a.substr(0, comma).c_str());
    int value;
    if (std::sscanf(a.c_str() + comma, ",%d", &value) == 1) index = value;
}

String programFolderOfProcess() {
    std::string buffer(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return String();
    // readlink writes no terminator and returns the length, so the buffer is cut to it here.
    buffer.resize(size_t(n));
    return folderOfPath(buffer.c_str());
}

bool readTextLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        line.push_back(char(c));
        if (c == '\n') break;
    }
    // A blank line still holds its line end and so counts as read, as does a last line without
    // one.
    return !line.empty();
}

bool replaceFile(const String& path, const void* bytes, size_t size, String* problem) {
    auto fail = [problem](const char* why) {
        if (problem) *problem = String(why);
        return false;
    };
    std::error_code error;
    // A link is written through to the file it names, which keeps its place.
    std::filesystem::path target(path.c_str());
    // Renaming over a link would replace the link itself, so the target is resolved first.
    if (std::filesystem::is_symlink(target, error)) {
        target = std::filesystem::canonical(target, error);
        if (error) return fail("it is a link to a file that is not there");
    }
    const std::filesystem::file_status old = std::filesystem::status(target, error);
    if (std::filesystem::is_directory(old)) return fail("it is a folder");
    const bool existed = std::filesystem::exists(old);
    using std::filesystem::perms;
    // The rename needs write permission on the folder, not on the file, and would otherwise
    // replace a read-only file.
    if (existed && (old.permissions() & perms::owner_write) == perms::none)
        return fail("it is read-only");
    // The temporary sits in the target's own folder because rename cannot move a file between file
    // systems.
    const std::string temporary = target.string() + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return fail(std::strerror(errno));
    bool ok = std::fwrite(bytes, 1, size, file) == size;
    // The call stands before "&& ok" so that it runs even after a short write; likewise fclose
    // below, which must release the handle in either case.
    ok = std::fflush(file) == 0 && ok;
    int lastError = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) lastError = errno ? errno : lastError;
    // Done before the rename, so the old permissions are already set when the file takes its final
    // name.
    if (ok && existed) std::filesystem::permissions(temporary, old.permissions(), error);
    if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
    // Saved at once, since the remove below may change errno.
    if (ok) lastError = errno;
    std::remove(temporary.c_str());
    return fail(lastError ? std::strerror(lastError) : "it could not be written");
}

int pathExists(const String& path) {
    struct stat info;
    // lstat does not follow links, so even a link to nothing counts as existing.
    return lstat(path.c_str(), &info) == 0 ? 1 : 0;
}

String firstFreeFileName(const String& folder, const char* pattern, int emptyWhenFull) {
    char name[64];
    for (int i = 0; i < 1000; i++) {
        std::snprintf(name, sizeof name, pattern, i);
        // The folder is joined as it stands and needs its closing "/". The lowest gap wins: with
        // vrn0.wav and vrn2.wav present the result is "vrn1.wav", without the folder.
        if (!pathExists(folder + String(name)))
            return String(name);
    }
    if (emptyWhenFull)
        return String("");
    std::snprintf(name, sizeof name, pattern, 999);
    return String(name);
}
