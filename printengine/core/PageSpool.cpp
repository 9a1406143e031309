// Writing finished pages to the spool file and reading them back.
#include "printengine/core/PageSpool.h"

#include "printengine/core/GDIExceptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
std::string spoolFolder()
{
    const char* folder = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one both fall back to /tmp.
    return folder && *folder ? folder : "/tmp";
}

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }
}  // namespace

PageSpool::~PageSpool()
{
    if (file_ >= 0)
        ::close(file_);
}

void PageSpool::open()
{
    std::string name = spoolFolder() + "/vxPrintEngine-pages-XXXXXX";
    // mkostemp writes the finished name over the X characters, so it needs the string's own
    // writable buffer, and the unlink below relies on that changed name. O_CLOEXEC closes the
    // descriptor in programs this process starts.
    file_ = mkostemp(name.data(), O_CLOEXEC);
    if (file_ < 0)
        throw GDIEndPageException(failure("The page spool file cannot be made in " + spoolFolder()));
    ::unlink(name.c_str());
}

void PageSpool::append(const PageRecording& page)
{
    // The file is made at the first append, so a job without pages makes none.
    if (file_ < 0)
        open();
    const std::string& bytes = page.bytes();
    // Pages lie end to end: after pages of 300 and 200 bytes ends_ holds 300 and 500, and the
    // third starts at 500.
    const uint64_t start = ends_.empty() ? 0 : ends_.back();
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(file_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw GDIEndPageException(failure("Page " + std::to_string(ends_.size() + 1) + " cannot be spooled"));
        done += static_cast<size_t>(n);
    }
    // Recorded only once the whole page is written, so after a failed append the next one starts
    // at the same offset.
    ends_.push_back(start + bytes.size());
}

PageRecording PageSpool::read(size_t index) const
{
    // index must be below pageCount(). With ends_ 300 and 500, index 1 starts at 300 and is 200
    // bytes long.
    const uint64_t start = index == 0 ? 0 : ends_[index - 1];
    std::string bytes(static_cast<size_t>(ends_[index] - start), '\0');
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pread(file_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw GDIEndPageException(failure("Page " + std::to_string(index + 1) + " cannot be read back from its spool"));
        done += static_cast<size_t>(n);
    }
    return PageRecording(std::move(bytes));
}

void PageSpool::clear()
{
    ends_.clear();
    ends_.shrink_to_fit();
    if (file_ >= 0 && ::ftruncate(file_, 0) != 0) {
        // A file that cannot be emptied is replaced by a new one.
        ::close(file_);
        file_ = -1;
    }
}
