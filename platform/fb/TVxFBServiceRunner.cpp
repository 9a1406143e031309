// TVxFBServiceRunner: isc_service_start with the backup or restore action
// and isc_service_query for its output lines (see TVxFBServiceRunner.h).
#include "platform/fb/TVxFBServiceRunner.h"

#include "platform/fb/EVxFBError.h"

#include <ibase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class ParameterBuffer {
public:
    void Byte(std::uint8_t b) { bytes_.push_back(static_cast<char>(b)); }
    // A short text: one length byte (attach parameters).
    void ShortText(std::uint8_t tag, const std::string& text)
    {
        Byte(tag);
        Byte(static_cast<std::uint8_t>(text.size() > 255 ? 255 : text.size()));
        bytes_.append(text, 0, 255);
    }
    // A text with a two-byte length (service start parameters).
    void Text(std::uint8_t tag, const std::string& text)
    {
        Byte(tag);
        Byte(static_cast<std::uint8_t>(text.size() & 0xFF));
        Byte(static_cast<std::uint8_t>((text.size() >> 8) & 0xFF));
        bytes_ += text;
    }
    void Number(std::uint8_t tag, std::uint32_t value)
    {
        Byte(tag);
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
    const char* Data() const { return bytes_.data(); }
    unsigned short Size() const { return static_cast<unsigned short>(bytes_.size()); }

private:
    std::string bytes_;
};

std::string StatusText(const ISC_STATUS* status)
{
    std::string text;
    char buffer[1024];
    const ISC_STATUS* vector = status;
    while (fb_interpret(buffer, sizeof buffer, &vector))
        text += (text.empty() ? "" : "\n") + std::string(buffer);
    return text;
}

// One answer of isc_service_query: the line (if any) and whether the
// output has ended.
struct QueryAnswer {
    std::string Line;
    bool HasLine = false;
    bool Ended = false;
};

QueryAnswer ParseAnswer(const char* buffer, std::size_t size)
{
    QueryAnswer answer;
    std::size_t p = 0;
    bool waited = false;
    while (p < size && static_cast<std::uint8_t>(buffer[p]) != isc_info_end) {
        const std::uint8_t item = static_cast<std::uint8_t>(buffer[p++]);
        if (item == isc_info_svc_line) {
            const auto length = static_cast<std::size_t>(isc_vax_integer(buffer + p, 2));
            p += 2;
            answer.Line.assign(buffer + p, length);
            p += length;
            answer.HasLine = length > 0;
        } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
            waited = true;
        } else if (item == isc_info_truncated) {
            break;
        } else {
            break;
        }
    }
    answer.Ended = !answer.HasLine && !waited;
    return answer;
}

}  // namespace

TVxBackupRunResult TVxFBServiceRunner::Run(const TVxBackupJob& job)
{
    TVxBackupRunResult result;
    ISC_STATUS_ARRAY status {};
    isc_svc_handle handle = 0;

    ParameterBuffer attach;
    attach.Byte(isc_spb_version);
    attach.Byte(isc_spb_current_version);
    if (!job.UserName.empty())
        attach.ShortText(isc_spb_user_name, job.UserName);
    if (!job.Password.empty())
        attach.ShortText(isc_spb_password, job.Password);
    char serviceName[] = "service_mgr";
    if (isc_service_attach(status, 0, serviceName, &handle, attach.Size(), attach.Data())) {
        result.Error = StatusText(status);
        return result;
    }

    ParameterBuffer request;
    if (job.Operation == TVxBackupJob::Backup) {
        request.Byte(isc_action_svc_backup);
        request.Text(isc_spb_dbname, job.Database);
        request.Text(isc_spb_bkp_file, job.BackupFile);
    } else {
        request.Byte(isc_action_svc_restore);
        request.Text(isc_spb_bkp_file, job.BackupFile);
        request.Text(isc_spb_dbname, job.Database);
        if (job.PageBuffers > 0)
            request.Number(isc_spb_res_buffers, static_cast<std::uint32_t>(job.PageBuffers));
        // Replace an existing database, create one when there is none.
        request.Number(isc_spb_options, isc_spb_res_replace);
    }
    request.Byte(isc_spb_verbose);
    if (isc_service_start(status, &handle, nullptr, request.Size(), const_cast<char*>(request.Data()))) {
        result.Error = StatusText(status);
        isc_service_detach(status, &handle);
        return result;
    }
    result.Started = true;

    const char ask[] = {isc_info_svc_line};
    ParameterBuffer wait;
    wait.Number(isc_info_svc_timeout, 1);  // seconds; keeps the cancel check alive
    std::vector<char> buffer(16384);
    // Reads the output until the service has ended; with `report` false the
    // lines are only drained.
    const auto readOutput = [&](bool report) {
        for (;;) {
            if (report && !result.Cancelled && OnIdle && OnIdle())
                result.Cancelled = true;  // stop reporting; the service runs to its end
            if (isc_service_query(status, &handle, nullptr, wait.Size(), wait.Data(), sizeof ask, ask,
                                  static_cast<unsigned short>(buffer.size()), buffer.data())) {
                result.Error = StatusText(status);
                return;
            }
            const QueryAnswer answer = ParseAnswer(buffer.data(), buffer.size());
            if (answer.Ended)
                return;
            if (report && answer.HasLine && !result.Cancelled && OnLine)
                OnLine(answer.Line);
        }
    };
    try {
        readOutput(true);
    } catch (...) {
        // A caller's handler failed: let the service end before leaving it.
        readOutput(false);
        ISC_STATUS_ARRAY detachStatus {};
        isc_service_detach(detachStatus, &handle);
        throw;
    }
    ISC_STATUS_ARRAY detachStatus {};
    isc_service_detach(detachStatus, &handle);
    result.Succeeded = !result.Cancelled && result.Error.empty();
    result.ExitCode = result.Succeeded ? 0 : 1;
    return result;
}
