// A colon-free hard link for the engine (see VxFBLocalName.h).
#include "platform/fb/VxFBLocalName.h"

#include "platform/fb/TVxFBDatabase.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <unistd.h>

TVxFBLocalName::TVxFBLocalName(const std::string& path) : name_(path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (TVxFBDatabase::IsRemoteName(path) || file.find(':') == std::string::npos) return;
    for (char& ch : file)
        if (ch == ':') ch = '_';
    static std::mt19937_64 random {std::random_device {}()};
    for (int attempt = 0; attempt < 10; ++attempt) {
        char tag[48];
        std::snprintf(tag, sizeof tag, ".~%ld-%016llx.fdb", static_cast<long>(::getpid()),
                      static_cast<unsigned long long>(random()));
        const std::string link = folder + "/." + file + tag;
        if (::link(path.c_str(), link.c_str()) == 0) {
            link_ = link;
            name_ = link;
            return;
        }
        if (errno != EEXIST) return;  // no file yet, or no links here: the engine reports it
    }
}

TVxFBLocalName::~TVxFBLocalName()
{
    if (!link_.empty()) ::unlink(link_.c_str());
}
