// A printer's job, handed to it only whole. For a CUPS queue the document
// is written into a private temporary file first (StagedOutput's unnamed
// file); Send gives it to the queue in one request (IPP Print-Job), and the
// spooler makes a job only once every byte of it has arrived: a run that
// fails, is killed or is ended by a signal while it writes or sends leaves
// no job on the queue, not even an empty one. For a "file:<path>" printer
// the document is written beside the file and Send puts it in the file's
// place (StagedOutput), readable by its owner alone: a printed job holds
// subscribers' data. Send goes through the output gate (OutputGate.h):
// after an end signal no job is sent and no file replaced, and one that
// comes while a job is being sent stops the send at once, a stalled
// spooler or not.
#pragma once

#include "platform/os/StagedOutput.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vxspool {

class QueueJob {
public:
    // `format` is the document's MIME type ("application/vnd.cups-raw",
    // "application/pdf"). Raises SpoolError when no private file (or none
    // beside a printer's file) can be made.
    QueueJob(std::string queue, std::string title, std::string format);

    // A "file:<path>" printer's.
    bool ToFile() const { return file_; }

    // A job option ("orientation-requested", "4").
    void AddOption(const std::string& name, const std::string& value);
    // Raises SpoolError naming the queue and the reason.
    void Write(const void* data, std::size_t size);
    // Sends the document whole; the queue's job number (0 for a file).
    // Raises SpoolError naming the queue and its reason when it refuses the
    // job, or the file and the reason when it cannot be written whole.
    int Send();

private:
    std::string Failed(const std::string& why) const;

    std::string queue_, title_, format_;
    bool file_ = false;
    std::vector<std::pair<std::string, std::string>> options_;
    std::unique_ptr<vxos::StagedOutput> document_;
};

// Sends the whole file open at `fd` (from its position) to `queue` in one
// request, handed over through the output gate; the job number. Raises
// SpoolError naming the queue and the reason when the queue refused the
// job or did not get all of it (then it has no job), or, when the spooler
// got it all but did not answer (stopped by an end signal, or silent for a
// minute), "The queue "<queue>": the spooler did not answer: the job may
// print; check the queue before sending it again."
int SendFileWhole(const std::string& queue, const std::string& title, const std::string& format, int fd,
                  const std::vector<std::pair<std::string, std::string>>& options = {});

}  // namespace vxspool
