// Crash logs: file naming, the terminate handler and the fatal-signal
// handler. The signal path only uses calls that are safe inside a handler
// (open, write, backtrace_symbols_fd); the hooks run only on the exception
// paths, where the process is still sound enough to call them.
#include "platform/crash/CrashReport.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <mutex>
#include <sstream>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace vxcrash {
namespace {

// Guards the folder, its raw copy and the hooks. The signal handler reads the raw copy without it,
// since waiting for a mutex there could hang if the interrupted thread held it.
std::mutex g_lock;
std::string g_folder;
AttachFilesHook g_attach;
BeforeActHook g_beforeAct;

// Copied for the signal handler, which must not touch std::string.
char g_folderRaw[4096] = {0};
// Set by the first crash path to get here. A fault during reporting, say in a hook called from the
// terminate handler, then makes no second report and goes straight to the default action.
std::atomic<bool> g_inCrash{false};

// SIGABRT is included so that a plain abort() leaves a log as well.
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Local time to the second, such as "2024-03-05T14.07.09", with dots in place of colons to suit a
// file name.
std::string TimeStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H.%M.%S", &local);
    return text;
}

// A new crash log "crash-<time>[-n].log" in `folder`, made for this
// report alone and readable by its owner alone (it names the list and
// its data); its descriptor and name. Never another file of that name, nor
// a link or a pipe put there by someone else: -1 then.
int NewLog(const std::string& folder, std::string& name)
{
    const std::string base = folder + "/crash-" + TimeStamp();
    name = base + ".log";
    // Two reports in the same second share the base name, so the second becomes "-2", the third
    // "-3". Any error other than an existing name ends the search at once, as another name would
    // not help.
    for (int n = 2; n < 1000; ++n) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
        name = base + "-" + std::to_string(n) + ".log";
    }
    return -1;
}

// Turns "app(_Z3foov+0x12) [0x40]" into "app(foo()+0x12) [0x40]". A line that does not fit the
// pattern, or whose name does not demangle, comes back unchanged.
std::string Demangled(const char* symbolLine)
{
    // "binary(mangled+0x12) [0x...]": demangle the part between '(' and '+'.
    std::string line = symbolLine;
    auto open = line.find('(');
    auto plus = line.find('+', open == std::string::npos ? 0 : open);
    // The last test catches "app(+0x12)", which has no symbol: '(' is at 3 and '+' at 4, so there
    // is nothing between them.
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return line;
    std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !plain) return line;
    std::string result = line.substr(0, open + 1) + plain + line.substr(plus);
    // The demangler allocates its result with malloc, so it must be released with free.
    std::free(plain);
    return result;
}

std::string DescribeCurrentException()
{
    std::exception_ptr failure = std::current_exception();
    // Terminate also runs without an exception, for instance when a joinable std::thread is
    // destroyed.
    if (!failure) return "std::terminate called without an active exception";
    try {
        // Rethrowing is how the type and text behind an exception_ptr are reached.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        int status = 0;
        char* type = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        std::string text = std::string(status == 0 && type ? type : typeid(e).name()) + ": " + e.what();
        std::free(type);
        return text;
    } catch (...) {
        return "an exception of an unknown type";
    }
}

// Takes over the descriptor and closes it, whether or not the text was written completely.
void WriteLog(int fd, const std::string& what, const std::string& stack, const std::vector<std::string>& attached)
{
    std::ostringstream out;
    out << "Roriravidev crash report " << TimeStamp() << "\n"
        << "Process " << getpid() << "\n\n"
        << "Failure:\n  " << what << "\n\n"
        << "Stack:\n" << stack << "\n";
    if (!attached.empty()) {
        out << "Attached files:\n";
        for (const auto& name : attached) out << "  " << name << "\n";
    }
    const std::string text = out.str();
    // write may take only part of the text, so the loop goes on from where it stopped; an error
    // ends the log early.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void WriteRaw(int fd, const char* text)
{
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
}

// Appends to a terminated string without allocating. Digits come out lowest first, so 305 is
// stored as 5, 0, 3 and copied backwards. What does not fit is cut off, with room kept for the
// terminator.
void AppendNumber(char* buffer, size_t size, unsigned long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < 23);
    size_t len = std::strlen(buffer);
    while (n > 0 && len + 1 < size) buffer[len++] = digits[--n];
    buffer[len] = 0;
}

void SignalHandler(int signal)
{
    // Without a folder from Install there is no report, only the default action below.
    if (!g_inCrash.exchange(true) && g_folderRaw[0]) {
        char path[4200] = {0};
        // The folder holds at most 4095 characters, so it fits whole. The rest, such as
        // "/crash-signal-1700000000-42.log", needs at most 59 more, which stays within the 4200
        // bytes.
        std::strncat(path, g_folderRaw, sizeof path - 64);
        std::strncat(path, "/crash-signal-", 20);
        AppendNumber(path, sizeof path, static_cast<unsigned long>(std::time(nullptr)));
        std::strncat(path, "-", 2);
        AppendNumber(path, sizeof path, static_cast<unsigned long>(getpid()));
        std::strncat(path, ".log", 5);
        // The time and process number make the name distinct; if it exists all the same, the open
        // fails and only stderr gets a message.
        int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        char said[64] = "Roriravidev ended on fatal signal ";
        AppendNumber(said, sizeof said, static_cast<unsigned long>(signal));
        WriteRaw(STDERR_FILENO, said);
        WriteRaw(STDERR_FILENO, fd >= 0 ? "; crash report " : ".\n");
        if (fd >= 0) {
            WriteRaw(STDERR_FILENO, path);
            WriteRaw(STDERR_FILENO, "\n");
            char head[96] = "Roriravidev crash report\n\nFailure:\n  fatal signal ";
            AppendNumber(head, sizeof head, static_cast<unsigned long>(signal));
            WriteRaw(fd, head);
            WriteRaw(fd, "\n\nStack:\n");
            void* frames[128];
            int count = backtrace(frames, 128);
            backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // With the default action back in place, the raised signal ends the process, so its parent
    // sees the true cause rather than a normal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

[[noreturn]] void TerminateHandler()
{
    if (!g_inCrash.exchange(true)) {
        std::string what = DescribeCurrentException();
        // The 1 leaves this handler out, so the stack begins with its caller.
        const CrashReport report = ReportException(what, CurrentStack(1));
        std::fprintf(stderr, "Roriravidev ended on an error: %s; crash report %s\n", what.c_str(),
                     report.logFile.c_str());
    }
    // Otherwise abort would enter SignalHandler first.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

void Install(const std::string& logFolder)
{
    std::error_code ignored;
    std::filesystem::create_directories(logFolder, ignored);
    {
        std::lock_guard guard(g_lock);
        g_folder = logFolder;
        // A longer path is cut to 4095 characters. The copy is filled before the handlers are
        // installed below, so they find it ready.
        std::snprintf(g_folderRaw, sizeof g_folderRaw, "%s", logFolder.c_str());
    }
    // Load the unwinder now: backtrace() may allocate the first time it runs.
    void* warm[4];
    backtrace(warm, 4);
    std::set_terminate(TerminateHandler);
    for (int signal : kFatalSignals) std::signal(signal, SignalHandler);
}

void SetAttachFilesHook(AttachFilesHook hook)
{
    std::lock_guard guard(g_lock);
    g_attach = std::move(hook);
}

void SetBeforeActHook(BeforeActHook hook)
{
    std::lock_guard guard(g_lock);
    g_beforeAct = std::move(hook);
}

std::string LogFolder()
{
    std::lock_guard guard(g_lock);
    return g_folder;
}

std::string CurrentStack(int skipFrames)
{
    void* frames[128];
    int count = backtrace(frames, 128);
    char** symbols = backtrace_symbols(frames, count);
    std::ostringstream out;
    // Frame 0 is this function, so it is left out along with skipFrames callers. With skipFrames 1
    // the first line shown is frame 2, numbered #0.
    for (int i = 1 + skipFrames; i < count; ++i)
        out << "  #" << (i - 1 - skipFrames) << " " << (symbols ? Demangled(symbols[i]) : "?") << "\n";
    // The symbols are a single block, so one free releases them all; the pointer is null when
    // memory ran out, and each frame then shows as "?".
    std::free(symbols);
    return out.str();
}

// Leaves g_inCrash alone and does not end the process, so it can also report an exception the
// program survives, more than once.
CrashReport ReportException(const std::string& what, const std::string& stack)
{
    AttachFilesHook attach;
    BeforeActHook beforeAct;
    std::string folder;
    {
        // The hooks are copied under the lock and called after it is released; a hook that calls
        // LogFolder or sets a hook would otherwise deadlock.
        std::lock_guard guard(g_lock);
        attach = g_attach;
        beforeAct = g_beforeAct;
        folder = g_folder;
    }
    CrashReport report;
    if (beforeAct) beforeAct(report.actions);
    std::vector<std::string> attached;
    if (attach) attached = attach();
    // Used when Install has not set a folder.
    if (folder.empty()) folder = std::filesystem::temp_directory_path().string();
    // NewLog leaves a name behind even when it fails, so the name is cleared below; an empty
    // logFile tells the caller that no log was made.
    const int fd = NewLog(folder, report.logFile);
    if (fd >= 0)
        WriteLog(fd, what, stack, attached);
    else
        report.logFile.clear();
    return report;
}

}  // namespace vxcrash
