// TStandInOpener: the desktop's opener of a test. For its lifetime PATH
// holds only its folder, where an xdg-open writes each target it is given
// on a line of its own and ends with the exit status asked for (3: xdg-open
// found no program for the target), or where no xdg-open is at all.
#pragma once

#include "testsupport/VxTempFolder.h"

#include <chrono>
#include <string>
#include <vector>

class TStandInOpener {
public:
    // `present` false: no opener on PATH.
    explicit TStandInOpener(int exitStatus = 0, bool present = true);
    ~TStandInOpener();
    TStandInOpener(const TStandInOpener&) = delete;
    TStandInOpener& operator=(const TStandInOpener&) = delete;

    // The targets given so far, in the order the openers wrote them.
    std::vector<std::string> Opened() const;
    // Waits until `count` targets were given; false once no opener has
    // written for the limit.
    bool WaitForOpened(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) const;

private:
    VxTempFolder folder_;
    std::string oldPath_;
};
