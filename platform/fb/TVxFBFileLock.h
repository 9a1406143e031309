// TVxFBFileLock: a local database file held against every engine while its
// place is changed (a restored list renamed over it, the list moved aside).
// The engine locks a database file (flock) for as long as it has it open,
// in this program or another, so the same lock taken here is refused while
// the list is in use; held across the rename, it keeps every engine out
// until the new file stands in its place. A program that opened the list
// meanwhile would go on writing into the file taken away, and lose it all.
//
// A list's file is replaced only through ReplaceListFile
// (VxListFileReplace.h), which holds this lock across the rename.
#pragma once

#include <string>

class TVxFBFileLock {
public:
    // Holds `path`; nothing to hold when there is no file there. Raises
    // EVxException naming the list while an engine has it open.
    explicit TVxFBFileLock(const std::string& path);
    ~TVxFBFileLock();
    TVxFBFileLock(const TVxFBFileLock&) = delete;
    TVxFBFileLock& operator=(const TVxFBFileLock&) = delete;

private:
    int fd_ = -1;
};
