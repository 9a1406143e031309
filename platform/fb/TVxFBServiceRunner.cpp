// TVxFBServiceRunner: isc_service_start with the backup or restore action
// and isc_service_query for its output lines (see TVxFBServiceRunner.h).
#include "platform/fb/TVxFBServiceRunner.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/VxFBEngineCall.h"
#include "platform/fb/VxFBLocalName.h"
#include "platform/fb/VxFBServiceCalls.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The engine writes a streamed backup into a named pipe in a private
// folder; a worker thread reads it and hands the bytes to the writer.
class BackupPipe {
public:
    BackupPipe(const std::string& folder, TVxBackupWriteEvent write) : write_(std::move(write))
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = !folder.empty() ? folder : (tmp && *tmp ? tmp : "/tmp");
        std::string pattern = base + "/.~" + std::to_string(::getpid()) + "-pipe-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw EVxException("Unable to make the backup pipe in " + base + ": " + std::strerror(errno));
        folder_ = pattern;
        path_ = folder_ + "/backup.fbk";
        if (::mkfifo(path_.c_str(), 0600) != 0) {
            const std::string why = std::strerror(errno);
            ::rmdir(folder_.c_str());
            throw EVxException("Unable to make the backup pipe: " + why);
        }
        worker_ = std::thread([this] { Drain(); });
    }
    ~BackupPipe()
    {
        Finish();
        ::unlink(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    const std::string& Path() const { return path_; }
    // Stops reading: the engine's next write fails and its backup ends.
    void Stop() { stopped_ = true; }
    // Waits for the reader; one that still waits for the engine to open
    // the pipe (the engine failed first) is let go.
    void Finish()
    {
        if (!worker_.joinable())
            return;
        while (!opened_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        worker_.join();
    }
    std::exception_ptr Error() const { return error_; }

private:
    void Drain()
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        opened_ = true;
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
        std::vector<char> chunk(1 << 18);
        try {
            while (!stopped_) {
                const ssize_t got = ::read(fd, chunk.data(), chunk.size());
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                write_(chunk.data(), static_cast<std::size_t>(got));
            }
        } catch (...) {
            error_ = std::current_exception();
        }
        ::close(fd);
    }

    TVxBackupWriteEvent write_;
    std::string folder_;
    std::string path_;
    std::atomic<bool> opened_ {false};
    std::atomic<bool> stopped_ {false};
    std::exception_ptr error_;
    std::thread worker_;
};

// A streamed restore's bytes, read ahead by a worker thread so the reader
// (the unpacking) runs beside the engine; bounded so it cannot run away.
class RestoreFeed {
public:
    explicit RestoreFeed(TVxBackupReadEvent read) : read_(std::move(read))
    {
        worker_ = std::thread([this] { Fill(); });
    }
    ~RestoreFeed()
    {
        Stop();
        worker_.join();
    }
    // Up to `size` bytes; waits at most `waitMs` for them. Empty with
    // `ended` set at the end of the stream (or after a failure or Stop).
    std::string Take(std::size_t size, int waitMs, bool& ended)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !queue_.empty() || ended_; });
        std::string data;
        while (!queue_.empty() && data.size() < size) {
            std::string& front = queue_.front();
            const std::size_t n = std::min(size - data.size(), front.size());
            data.append(front, 0, n);
            front.erase(0, n);
            if (front.empty())
                queue_.pop_front();
            queued_ -= n;
        }
        ended = data.empty() && ended_;
        changed_.notify_all();
        return data;
    }
    void Stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        ended_ = true;
        queue_.clear();
        changed_.notify_all();
    }
    std::exception_ptr Error() const
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    static constexpr std::size_t kChunk = 1 << 18;
    static constexpr std::size_t kAhead = 8u << 20;

    void Fill()
    {
        try {
            for (;;) {
                std::string chunk(kChunk, '\0');
                const std::size_t got = read_(chunk.data(), chunk.size());
                std::unique_lock lock(mutex_);
                if (stopped_ || got == 0)
                    break;
                chunk.resize(got);
                queued_ += got;
                queue_.push_back(std::move(chunk));
                changed_.notify_all();
                changed_.wait(lock, [this] { return queued_ < kAhead || stopped_; });
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            error_ = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    TVxBackupReadEvent read_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::size_t queued_ = 0;
    bool ended_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
    std::thread worker_;
};

// A failing write into a pipe must end that write, not the program.
void IgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

TVxBackupRunResult TVxFBServiceRunner::Run(const TVxBackupJob& job)
{
    TVxBackupRunResult result;
    const bool served = TVxFBDatabase::IsRemoteName(job.Database);
    const TVxFBServiceAddress address = VxFBServiceAddressOf(job.Database);
    const bool streamOut = job.Operation == TVxBackupJob::Backup && job.WriteBackup;
    const bool streamIn = job.Operation == TVxBackupJob::Restore && job.ReadBackup;
    // A server's backup comes back over the service's connection: the file
    // would be on the server's side, where this program cannot read it.
    const bool received = served && streamOut;
    if (served && !received) {
        result.Error = "A database on a server is only backed up here, its backup received as a stream.";
        return result;
    }
    std::unique_ptr<BackupPipe> pipe;
    std::unique_ptr<RestoreFeed> feed;
    try {
        if (streamOut || streamIn)
            IgnoreBrokenPipes();
        if (streamOut && !received)
            pipe = std::make_unique<BackupPipe>(job.PipeFolder, job.WriteBackup);
    } catch (const std::exception& e) {
        result.Error = e.what();
        return result;
    }

    ISC_STATUS_ARRAY status {};
    isc_svc_handle handle = 0;

    const TVxFBParameterBuffer attach = VxFBServiceLogin(job.UserName, job.Password);
    std::string serviceName = address.Manager;
    if (VxFBAttachCall([&] {
            return isc_service_attach(status, 0, serviceName.data(), &handle, attach.Size(), attach.Data());
        })) {
        result.Error = VxFBServiceStatusText(status);
        return result;
    }

    TVxFBParameterBuffer request;
    std::optional<TVxFBLocalName> local;
    if (!served)
        local.emplace(job.Database);
    const std::string databaseName = served ? address.Database : local->Name();
    if (job.Operation == TVxBackupJob::Backup) {
        request.Byte(isc_action_svc_backup);
        request.Text(isc_spb_dbname, databaseName);
        request.Text(isc_spb_bkp_file, received ? std::string("stdout") : pipe ? pipe->Path() : job.BackupFile);
    } else {
        request.Byte(isc_action_svc_restore);
        request.Text(isc_spb_bkp_file, streamIn ? std::string("stdin") : job.BackupFile);
        request.Text(isc_spb_dbname, databaseName);
        if (job.PageBuffers > 0)
            request.Number(isc_spb_res_buffers, static_cast<std::uint32_t>(job.PageBuffers));
        // Replace an existing database, create one when there is none.
        request.Number(isc_spb_options, isc_spb_res_replace);
    }
    // A received backup shares the service's output with the lines: it
    // goes without them.
    if (!received)
        request.Byte(isc_spb_verbose);
    char* const action = const_cast<char*>(request.Data());
    if (VxFBEngineCall(isc_service_start(status, &handle, nullptr, request.Size(), action))) {
        result.Error = VxFBServiceStatusText(status);
        VxFBEngineCall(isc_service_detach(status, &handle));
        return result;
    }
    result.Started = true;
    if (streamIn)
        feed = std::make_unique<RestoreFeed>(job.ReadBackup);

    const std::string ask = streamIn ? std::string {char(isc_info_svc_stdin), char(isc_info_svc_line)}
                            : received ? std::string {char(isc_info_svc_to_eof)}
                                       : std::string {char(isc_info_svc_line)};
    TVxFBParameterBuffer wait;
    wait.Number(isc_info_svc_timeout, 1);  // seconds; keeps the cancel check alive
    std::vector<char> buffer(received ? 65535 : 16384);
    std::size_t wanted = 0;
    const auto cancel = [&] {
        result.Cancelled = true;  // stop reporting; the service runs to its end
        if (pipe)
            pipe->Stop();
        if (feed)
            feed->Stop();
    };
    // Reads the output until the service has ended, feeding a streamed
    // restore; with `report` false the lines are only drained.
    const auto readOutput = [&](bool report) {
        for (;;) {
            if (report && !result.Cancelled && OnIdle && OnIdle())
                cancel();
            TVxFBParameterBuffer send;
            if (wanted > 0) {
                bool ended = false;
                // A line holds at most 32 KB; an empty one ends the stream.
                const std::string data = feed->Take(std::min<std::size_t>(wanted, 32000), 50, ended);
                if (data.empty() && !ended)
                    continue;
                send.Text(isc_info_svc_line, data);
            } else {
                send = wait;
            }
            if (VxFBEngineCall(isc_service_query(status, &handle, nullptr, send.Size(), send.Data(),
                                                 static_cast<unsigned short>(ask.size()), ask.data(),
                                                 static_cast<unsigned short>(buffer.size()), buffer.data()))) {
                result.Error = VxFBServiceStatusText(status);
                return;
            }
            const TVxFBServiceAnswer answer = VxFBParseServiceAnswer(buffer.data(), buffer.size());
            wanted = streamIn ? answer.Wanted : 0;
            if (answer.Ended)
                return;
            if (received && !answer.Data.empty()) {
                try {
                    job.WriteBackup(answer.Data.data(), answer.Data.size());
                } catch (...) {
                    result.StreamError = std::current_exception();
                    cancel();
                }
            }
            // A received backup nobody takes any more: leaving the service
            // ends it.
            if (received && result.Cancelled)
                return;
            if (report && answer.HasLine && !result.Cancelled && OnLine)
                OnLine(answer.Line);
        }
    };
    try {
        readOutput(true);
    } catch (...) {
        // A caller's handler failed: let the service end before leaving it.
        cancel();
        readOutput(false);
        ISC_STATUS_ARRAY detachStatus {};
        VxFBEngineCall(isc_service_detach(detachStatus, &handle));
        throw;
    }
    ISC_STATUS_ARRAY detachStatus {};
    VxFBEngineCall(isc_service_detach(detachStatus, &handle));
    if (pipe) {
        pipe->Finish();
        result.StreamError = pipe->Error();
    }
    if (feed)
        result.StreamError = feed->Error();
    result.Succeeded = !result.Cancelled && result.Error.empty() && !result.StreamError;
    result.ExitCode = result.Succeeded ? 0 : 1;
    return result;
}
