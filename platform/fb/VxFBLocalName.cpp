// A colon-free hard link for the engine (see VxFBLocalName.h).
#include "platform/fb/VxFBLocalName.h"

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/VxFBLinkFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

std::function<void(const std::string&)>& LinkFolderObserver()
{
    static std::function<void(const std::string&)> observer;
    return observer;
}

}  // namespace

std::string FolderAboveColon(const std::string& folder)
{
    const std::size_t colon = folder.find(':');
    if (colon == std::string::npos) return folder;
    const std::size_t slash = folder.rfind('/', colon);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

TVxFBLocalName::TVxFBLocalName(const std::string& path) : name_(path)
{
    if (path.find(':') == std::string::npos || TVxFBDatabase::IsRemoteName(path)) return;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& ch : file)
        if (ch == ':') ch = '_';
    // Beside the file, or above the folder whose name holds the colon; else
    // the temporary folder. A hard link needs the same file system.
    std::vector<std::string> folders {FolderAboveColon(folder)};
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp && std::string(tmp).find(':') == std::string::npos) folders.push_back(tmp);
    folders.push_back("/tmp");
    static std::mt19937_64 random {std::random_device {}()};
    for (const std::string& place : folders) {
        if (LinkFolderObserver()) LinkFolderObserver()(place);
        for (int attempt = 0; attempt < 10; ++attempt) {
            char tag[48];
            std::snprintf(tag, sizeof tag, ".~%ld-%016llx.fdb", static_cast<long>(::getpid()),
                          static_cast<unsigned long long>(random()));
            const std::string link = (place == "/" ? std::string() : place) + "/." + file + tag;
            if (::link(path.c_str(), link.c_str()) == 0) {
                link_ = link;
                name_ = link;
                return;
            }
            if (errno == ENOENT && place == folders.front()) return;  // no file yet: the engine reports it
            if (errno != EEXIST) break;  // not here (another file system, no right to write): the next place
        }
    }
}

void SetLocalLinkFolderObserver(std::function<void(const std::string& folder)> observer)
{
    LinkFolderObserver() = std::move(observer);
}

TVxFBLocalName::~TVxFBLocalName()
{
    if (!link_.empty()) ::unlink(link_.c_str());
}
