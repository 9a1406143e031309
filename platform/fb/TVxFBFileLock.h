// TVxFBFileLock: a local database file held against every engine while its
// place is changed (a restored list renamed over it) or for a whole act
// that must find the list as it left it (a compaction, from the copy it
// backs up to the rename). The engine locks a database file (flock) for as
// long as it has it open, in this program or another, so the same lock
// taken here is refused while the list is in use; held across the rename,
// it keeps every engine out until the new file stands in its place. A
// program that opened the list meanwhile would go on writing into the file
// taken away, and lose it all.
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

    const std::string& Path() const { return path_; }
    // Whether the path still names the file held (or still names none when
    // none was there): false once another file, or a link, took its place.
    bool StillNamed() const;

private:
    std::string path_;
    int fd_ = -1;
};
