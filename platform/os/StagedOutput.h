// The one writer of every file the system makes for a user: reports and
// their PDFs, raw printer files, labels, sort outputs, statements, exports,
// backups and archives. The new output is written beside its target
// (".<name>.part-XXXXXX"), every write and the close are checked, and only
// a whole, synced file is renamed over the target, through the output gate
// (OutputGate.h): a run that fails, is killed or ended by a signal leaves
// the previous file byte for byte. A target that is no regular file (a
// device, a pipe, a socket) is written in place, its node kept, and a write
// error fails the output; it is opened once, for the write itself. So is
// a descriptor of the process named by a path: /dev/stdout is the standard
// output wherever a tool set it aside, /dev/fd/N a pipe the shell handed
// over. A link is followed: the file it names is replaced (made, when the
// link is left dangling) and the link stays; but not another user's link,
// pipe or device in a folder every user writes (SharedFolders.h): such a
// target is refused with the reason. No output replaces a list or
// writes the standard error, by whatever name (OutputTarget.h): such a
// target is refused before anything is written, and checked again when
// the output takes its place. A staged file left by a run killed
// outright is removed by the next output to the same target; one a running
// process holds (its lock) is left alone, and so is anything there that is
// no regular file of this user. The runs of this user take turns in a
// folder (TOutputFolderLock) by a lock no other user can hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace vxos {

class StagedOutput {
public:
    struct Unnamed {};
    // Who may read the new file: the previous file's readers (or, for a new
    // file, everyone the umask lets), or its owner alone (list backups,
    // exports and downloads, which hold subscribers' data).
    enum class Access { AsBefore, Private };

    // Raises EVxException with the reason ("No space left on device", "it
    // is a list ...") when no file can be made beside `target`, the target
    // cannot be opened, or it may not be written (OutputTarget.h).
    explicit StagedOutput(const std::string& target, Access access = Access::AsBefore);
    // A private output no one else sees, for a job a queue gets whole: a
    // file without a name in the temporary folder, gone with the process
    // however it ends. Raises EVxException when none can be made.
    explicit StagedOutput(Unnamed);
    // Removes the staged file unless it was put in place.
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Whether an output for `target` can be made now (a file beside it, or
    // a pipe or device this user may write, which is not opened); nothing
    // is left behind.
    static bool CanWrite(const std::string& target);

    // The file the output goes to in the end.
    const std::string& Target() const { return target_; }
    // Where the output is written: the staged file, or the target itself
    // when it is written in place. A library that writes a file by its
    // name (a workbook) writes here.
    const std::string& Path() const { return path_; }
    bool InPlace() const { return inPlace_; }
    // Whether the output is still being written: not put in place, not dropped.
    bool IsOpen() const { return open_; }

    // Writes bytes; raises EVxException naming the target and the reason
    // when they cannot all be written.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // The output as a stream, for code that writes with <<. A write that
    // fails puts the stream in its bad state; Commit raises with its reason.
    std::ostream& Stream();
    // The output as a C stream, for libraries that write through one;
    // Commit flushes and checks it.
    std::FILE* File();
    // The output's descriptor, for a writer that writes at offsets (and
    // checks each write itself); Commit syncs and closes it.
    int Descriptor() const { return fd_; }

    // Flushes, syncs and closes the output, every step checked, and puts
    // it in the target's place. Raises EVxException naming the target and
    // the reason when any step fails, or when an end signal came first;
    // the staged file is then removed and the target left as it was.
    void Commit();
    // The outputs of one run put in place together: each flushed, synced
    // and closed first, then all renamed, and the files an earlier run may
    // have left (`stale`: those of them that stand as regular files once
    // the folders are locked, so another run's files that came meanwhile
    // count too) removed, at one time for the end signals. Each folder
    // is locked once, however its files are named (relative, absolute,
    // through a link). When any step fails (or an end signal came first)
    // every output is dropped, the targets left as they were. Only a kill
    // or a failing rename while they are renamed (a few system calls)
    // leaves some in place.
    static void PutTogether(const std::vector<StagedOutput*>& outputs, const std::vector<std::string>& stale = {});
    // The bytes of the output so far, every write flushed and checked.
    std::uint64_t Size();
    // The output so far, whole, to read back before it is put in place (a
    // queue's job): flushes it, every write checked, and gives its
    // descriptor, positioned at its start. Not for an output written in place.
    int ReadBack();
    // Drops the output: the staged file goes, the target stays. A target
    // written in place keeps what was written.
    void Abandon();

private:
    class Buffer;

    void Finish();
    void Fail(const std::string& step, int error);
    void FlushWriters();
    void CloseChecked();

    std::string target_, path_, folder_;
    bool inPlace_ = false;
    bool unnamed_ = false;
    bool open_ = false;
    bool finished_ = false;  // flushed and synced, waiting to be put in place
    int fd_ = -1;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::FILE* file_ = nullptr;
};

// The lock a run of this user holds on a folder while it makes a staged
// file there and clears leftovers, and while it puts its outputs in place:
// a file of the user's private folder (PrivateTempFolder) named after the
// folder's identity, so no other user can hold it; held while the object
// lives. A thread holding it already takes it once. Raises EVxException
// when an end signal ends the wait. Without a private folder nothing is
// locked.
class TOutputFolderLock {
public:
    explicit TOutputFolderLock(const std::string& folder);
    ~TOutputFolderLock();
    TOutputFolderLock(const TOutputFolderLock&) = delete;
    TOutputFolderLock& operator=(const TOutputFolderLock&) = delete;

private:
    int fd_ = -1;
    std::string path_;
    std::pair<dev_t, ino_t> id_ {};
};

// Removes what killed runs left beside `target` (see above), for a run
// that writes no new `target` this time.
void ClearStagedLeftovers(const std::string& target);

// Whether `name` is that of a staged file (".<target>.part-XXXXXX").
bool IsStagedFileName(const std::string& name);
// Removes from `folder` every staged file no live run holds; how many.
int ClearStagedLeftoversIn(const std::string& folder);


}  // namespace vxos
