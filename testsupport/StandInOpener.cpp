// The desktop's opener of a test (see StandInOpener.h).
#include "testsupport/StandInOpener.h"

#include "testsupport/VxProgressWatch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TStandInOpener::TStandInOpener(int exitStatus, bool present)
{
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    if (present) {
        const std::string opener = folder_.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                                                     folder_.File("opened.txt") + "'\nexit " +
                                                                     std::to_string(exitStatus) + "\n");
        std::filesystem::permissions(opener, std::filesystem::perms(0755));
    } else {
        std::filesystem::create_directories(folder_.File("bin"));
    }
    ::setenv("PATH", folder_.File("bin").c_str(), 1);
}

TStandInOpener::~TStandInOpener()
{
    ::setenv("PATH", oldPath_.c_str(), 1);
}

std::vector<std::string> TStandInOpener::Opened() const
{
    std::vector<std::string> targets;
    std::ifstream in(folder_.File("opened.txt"));
    for (std::string line; std::getline(in, line);) targets.push_back(line);
    return targets;
}

bool TStandInOpener::WaitForOpened(std::size_t count, std::chrono::seconds limit) const
{
    vxtest::VxProgressWatch watch(limit);
    watch.Watch(folder_.Path());
    return watch.WaitUntil([&] { return Opened().size() >= count; });
}
