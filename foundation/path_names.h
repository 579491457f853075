// Names of host files: their type by extension, their folder, and the
// ",index" suffix of command-line file arguments. Paths use "/" only.
#pragma once
#include <cstdio>
#include <string>

#include "foundation/string.h"

// The kind of a file by its last four characters, upper-cased.
enum class FileType : int {
    Prg = 0,    // ".PRG"
    P00 = 1,    // ".P" and two digits
    T64 = 2,
    D64 = 3,
    Tap = 4,
    Crt = 5,
    G64 = 6,    // ".G64" or ".G41"
    Other = 7,  // also names shorter than four characters
    State = 8,  // ".C64"
};

// path_names.cpp
FileType getFileType(const String& path);
// The path up to and including its last "/"; "" when there is none. A file
// in the root gives "/".
String folderOfPath(const char* path);
// folder = the path up to and including its last "/", file = the rest.
void splitPath(const String& path, String& folder, String& file);
// A command-line file argument "name,index": the name is the text before the
// last comma when no "/" follows that comma, else the whole argument; index
// is the number after the comma (9999 when there is no comma or no number).
void cutIndexSuffix(const String& argument, String& name, int& index, int& hasComma);
// The folder of the running program file (from the process's own executable
// link), ending in "/"; "" when it cannot be read.
String programFolderOfProcess();
// Reads one line of any length with its line end; false at the end of the
// file with nothing read.
bool readTextLine(FILE* file, std::string& line);
// Writes the bytes to path + ".tmp" and renames that over path, so a full
// disk or a crash never leaves a truncated file in place of the old one;
// false (and the temporary removed) when any step fails, with the reason in
// `problem` when one is given. A link is written through to its file; a
// read-only file or a folder is left alone; the file keeps its permissions.
bool replaceFile(const String& path, const void* bytes, size_t size, String* problem = nullptr);
// The first name made from pattern ("vrn%d.wav") with a number 0-999 for
// which nothing exists in folder (a file that is there but cannot be read is
// taken, not free); after 999 the name with 999, or "" when emptyWhenFull.
String firstFreeFileName(const String& folder, const char* pattern, int emptyWhenFull);
// 1 when anything (file, folder, link) exists at the path.
int pathExists(const String& path);
