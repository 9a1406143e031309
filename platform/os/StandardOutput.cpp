// The standard output checked to its end (see StandardOutput.h): a stdio
// stream of our own over descriptor 1 that keeps the reason of the first
// write that failed; stdio's stdout and std::cout are pointed at it.
#include "platform/os/StandardOutput.h"

#include "platform/os/OutputGate.h"
#include "platform/os/Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>

namespace vxos {

namespace {

// std::cout's bytes handed to the checked stream, in order with printf's.
class ToStream : public std::streambuf {
public:
    explicit ToStream(std::FILE* file) : file_(file) {}

protected:
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        return std::fputc(traits_type::to_char_type(ch), file_) == EOF ? traits_type::eof() : ch;
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        return static_cast<std::streamsize>(std::fwrite(data, 1, static_cast<std::size_t>(count), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

private:
    std::FILE* file_;
};

struct Checked {
    int fd = STDOUT_FILENO;
    int error = 0;                // of the first write that failed, or of the close
    std::FILE* file = nullptr;    // the checked stream
    std::FILE* stdioOwn = nullptr;  // stdio's own stdout
    std::streambuf* coutOwn = nullptr;
    std::unique_ptr<ToStream> cout;
    bool aside = false;
};

Checked& State()
{
    static Checked state;
    return state;
}

// Every byte, or the reason it could not be written; after a failure the
// rest is dropped (a reader that left reads nothing more).
ssize_t WriteChecked(void* cookie, const char* data, std::size_t size)
{
    Checked& out = *static_cast<Checked*>(cookie);
    std::size_t done = 0;
    while (out.error == 0 && done < size) {
        const ssize_t written = ::write(out.fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            out.error = written < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

int CloseChecked(void* cookie)
{
    Checked& out = *static_cast<Checked*>(cookie);
    if (::close(out.fd) != 0 && out.error == 0 && errno != EINTR)
        out.error = errno;
    return out.error == 0 ? 0 : -1;
}

}  // namespace

void OpenStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as those below are open.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened > fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void CheckStandardOutput()
{
    FailWritesWithoutSignals();
    Checked& out = State();
    if (out.file)
        return;
    std::cout.flush();
    std::fflush(stdout);
    out.file = ::fopencookie(&out, "w", cookie_io_functions_t {nullptr, WriteChecked, nullptr, CloseChecked});
    if (!out.file)
        return;
    // A terminal sees each line as it comes, as with stdio's own stdout.
    std::setvbuf(out.file, nullptr, ::isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    out.stdioOwn = stdout;
    stdout = out.file;
    out.cout = std::make_unique<ToStream>(out.file);
    out.coutOwn = std::cout.rdbuf(out.cout.get());
}

std::FILE* StandardOutputAside()
{
    CheckStandardOutput();
    Checked& out = State();
    if (!out.file || out.aside)
        return out.file ? out.file : stdout;
    std::cout.flush();
    std::fflush(out.file);
    const int aside = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (aside < 0)
        return out.file;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    SetStandardOutputDescriptor(aside);
    out.fd = aside;
    out.aside = true;
    stdout = out.stdioOwn;
    std::cout.rdbuf(out.coutOwn);
    return out.file;
}

int FinishStandardOutput(int status)
{
    Checked& out = State();
    int error = 0;
    if (out.file) {
        std::cout.flush();
        if (stdout == out.file)
            stdout = out.stdioOwn;
        if (std::cout.rdbuf() == out.cout.get())
            std::cout.rdbuf(out.coutOwn);
        std::fclose(out.file);
        out.file = nullptr;
        error = out.error;
    } else {
        // Never checked: stdio's own record, without its reason.
        std::cout.flush();
        errno = 0;
        const bool flushed = std::fflush(stdout) == 0;
        if (!flushed || std::ferror(stdout) || std::cout.bad())
            error = !flushed && errno != 0 ? errno : EIO;
    }
    if (error == 0)
        return status;
    std::fprintf(stderr, "Unable to write the standard output: %s\n", std::strerror(error));
    return 2;
}

}  // namespace vxos
