// A thin layer over the host's file system for the menu's file browsers and
// the monitor's folder commands: list a folder entry by entry, set and read the
// current folder, list the roots a user picks from.
//
// Paths use "/" as the separator. A folder is given with its closing "/"; the
// listing matches the folder text followed by "*.*", which means every entry
// ("." and ".." and names without a dot included). An empty text lists the
// current folder; a text not ending in "/" lists the entries of its parent
// folder whose names begin with its last component. Each listing is its own
// object, so listings may overlap.
#pragma once

struct HostDirectoryEntry {
    int isDirectory;            // 1 for a folder (a link to one included)
    char name[256];             // without folder, zero-terminated
};

struct HostDirectory;

// host_directory.cpp
// NULL when the folder cannot be listed or nothing matches.
HostDirectory* openHostDirectory(const char* folder);
// The next entry (the first call gives the first), NULL at the end and after.
// The pointer is into the listing and valid until the next call.
HostDirectoryEntry* readHostDirectory(HostDirectory* listing);
// Ends the listing and frees it; NULL does nothing.
void closeHostDirectory(HostDirectory* listing);

// Non-zero when path became the current folder.
int setHostCurrentDirectory(const char* path);
// The current folder's path into buffer: its length when it fits in size
// characters with the zero, else the size needed (zero included) and an empty
// text in the buffer; 0 on failure.
int getHostCurrentDirectory(int size, char* buffer);
// The roots a user picks from: "/" and the user's home folder, each ending in
// "/", each followed by a zero byte, the list ended by an empty string. The
// text is owned by the service and valid until the next call.
const char* listHostDrives();
