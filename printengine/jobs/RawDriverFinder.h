// Which drivers one driver folder offers: made for a mask of driver kinds, it
// scans the folder once, reads the "[Alias]" section of every file of those
// kinds and keeps each declared name with its file, in byte order of the
// names. A driver is known only by the names its file declares.
#pragma once

#include "printengine/core/RawOutputSupport.h"

#include <map>
#include <string>

class RawDriverFinder : public DriverFinder {
public:
    RawDriverFinder(const std::string& directory, int kindMask);
    ~RawDriverFinder() override;

    bool hasNext() override;
    // The name under the cursor; moves on. Only after hasNext() said true.
    std::string next() override;
    // Directory text and the file of the name; empty for an unknown name.
    std::string findFile(const std::string& name) override;

    const std::string& currentFile() const { return currentFile_; }

private:
    void scan(int kindMask);
    void readAliases(const std::string& fileName);

    std::map<std::string, std::string> fileByName_;
    std::map<std::string, std::string>::const_iterator cursor_;
    std::string directory_;
    std::string currentFile_;
};

// Makes the library's driver finders the engine object's finders.
void installRawDriverFinder();
