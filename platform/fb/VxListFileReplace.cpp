// The one road by which a local list's file is replaced (see VxListFileReplace.h).
#include "platform/fb/VxListFileReplace.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBFileLock.h"
#include "platform/os/Links.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMostLinks = 40;  // the kernel's own limit of links followed

}  // namespace

std::string ListFileNamed(const std::string& listFile)
{
    std::string file = listFile;
    for (int hops = 0; hops < kMostLinks && vxos::IsSymlink(file); ++hops) {
        const std::string next = vxos::LinkTarget(file);
        if (next.empty())
            return listFile;
        file = next;
    }
    // A loop stays as given: the lock cannot open it and refuses.
    return vxos::IsSymlink(file) ? listFile : file;
}

void ReplaceListFile(const std::string& replacement, const std::string& listFile)
{
    if (TVxFBDatabase::IsRemoteName(listFile))
        throw EVxException("The list " + listFile + " is on a server, so it is replaced there, not as a file.");
    const TVxFBFileLock held(ListFileNamed(listFile));
    ReplaceListFile(replacement, held);
}

void ReplaceListFile(const std::string& replacement, const TVxFBFileLock& held)
{
    const std::string& listFile = held.Path();
    // The lock is on what the name gave when it was taken: a rename over
    // anything else would replace a file no lock holds.
    if (!held.StillNamed())
        throw EVxException("The list " + listFile + " was moved or replaced meanwhile, so it was not replaced. "
                           "Try again.");
    if (std::rename(replacement.c_str(), listFile.c_str()) != 0)
        throw EVxException("Unable to put " + replacement + " in the place of the list " + listFile + ": " +
                           std::strerror(errno));
}
