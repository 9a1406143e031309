// The one road by which a local list's file is replaced (see VxListFileReplace.h).
#include "platform/fb/VxListFileReplace.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBFileLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void ReplaceListFile(const std::string& replacement, const std::string& listFile)
{
    if (TVxFBDatabase::IsRemoteName(listFile))
        throw EVxException("The list " + listFile + " is on a server, so it is replaced there, not as a file.");
    const TVxFBFileLock held(listFile);
    if (std::rename(replacement.c_str(), listFile.c_str()) != 0)
        throw EVxException("Unable to put " + replacement + " in the place of the list " + listFile + ": " +
                           std::strerror(errno));
}
