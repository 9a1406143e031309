// The embedded engine takes any name with a colon for "host:path" and will
// not open it, even with only the local engine allowed. A local file whose
// path holds a colon ("Issue 3: March.zcl", "Issue 3: March/News.zcl") is
// opened through a hard link without the colon: beside the file, or in the
// folder above the one whose name holds the colon, or else in the temporary
// folder. It is the same file, so every write reaches it and the engine's
// lock holds it. The link goes when the object does; a killed run's link
// (".<name>.~<pid>-<tag>.<ext>") is a leftover the program's start removes
// from its data and temporary folders.
#pragma once

#include <string>

class TVxFBLocalName {
public:
    // `path` as given when it needs no link (or is no existing file).
    explicit TVxFBLocalName(const std::string& path);
    ~TVxFBLocalName();
    TVxFBLocalName(const TVxFBLocalName&) = delete;
    TVxFBLocalName& operator=(const TVxFBLocalName&) = delete;

    // The name to give the engine.
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::string link_;
};

// The folder above the first colon of a path, where the engine can make a
// file: "/a/Issue 3: March/b" gives "/a"; a relative path with a colon in its
// first folder gives "."; a folder without a colon is itself.
std::string FolderAboveColon(const std::string& folder);
