// Bzip2File: the bzip2 streams of the list backups (*.zcb) and the log-file
// archives: one stream, 100 000-byte blocks, written and read in chunks.
// The writer packs its blocks on several threads (Bzip2BlockPacker) and
// joins them into the one stream, so a backup is packed on every core.
//
// Both streams report the bytes they have passed (the uncompressed count)
// through OnProgress and can be cancelled from another place (the progress
// dialog's Cancel): after Cancel the next Write or Read raises
// EBzip2Cancelled. A stream that is corrupt, cut short or followed by
// stray bytes raises EBzip2Damaged, so a damaged backup is never restored
// as if it were whole.
#pragma once

#include "base/VxException.h"
#include "session/backup/Bzip2BlockPacker.h"
#include "platform/os/StagedOutput.h"

#include <bzlib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EBzip2Error : public EVxException {
public:
    using EVxException::EVxException;
};
class EBzip2Damaged : public EBzip2Error {
public:
    using EBzip2Error::EBzip2Error;
};
class EBzip2Cancelled : public EBzip2Error {
public:
    using EBzip2Error::EBzip2Error;
};

// Called with the number of uncompressed bytes passed so far.
using TBzip2Progress = std::function<void(std::int64_t position)>;

class Bzip2Writer {
public:
    // Starts the stream into a file written beside `fileName`, which takes
    // its place at Close (vxos::StagedOutput); raises EBzip2Error when the
    // file cannot be made.
    explicit Bzip2Writer(const std::string& fileName);
    // Starts the stream into `output`, which its owner puts in place after Close.
    explicit Bzip2Writer(vxos::StagedOutput& output);
    ~Bzip2Writer();  // abandons the stream when Close was not reached
    Bzip2Writer(const Bzip2Writer&) = delete;
    Bzip2Writer& operator=(const Bzip2Writer&) = delete;

    // Raises EBzip2Cancelled after Cancel, EBzip2Error when the file cannot
    // be written (then every later call raises it again).
    void Write(const void* data, std::size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // Ends the stream, every byte written, and puts a file of its own in
    // place; raises as Write does.
    void Close();

    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    // The uncompressed bytes accepted so far.
    std::int64_t Position() const { return position_; }
    TBzip2Progress OnProgress;  // called on the thread that writes

private:
    void CheckWritable() const;
    void SubmitChunk();
    void WriteBlock(const Bzip2Block& block);
    void WriteOut();

    std::unique_ptr<vxos::StagedOutput> owned_;
    vxos::StagedOutput* out_ = nullptr;  // null once closed
    std::string chunk_;
    Bzip2ChunkCut cut_;
    Bzip2BlockStream stream_;
    Bzip2BlockPacker packer_;
    std::int64_t position_ = 0;
    std::atomic<bool> cancelled_ {false};
    std::string failure_;
    std::string fileName_;
};

class Bzip2Reader {
public:
    // Opens `fileName`; raises EBzip2Error when it cannot be read.
    explicit Bzip2Reader(const std::string& fileName);
    ~Bzip2Reader();
    Bzip2Reader(const Bzip2Reader&) = delete;
    Bzip2Reader& operator=(const Bzip2Reader&) = delete;

    // Up to `size` unpacked bytes; 0 only at the proper end of the stream.
    std::size_t Read(void* data, std::size_t size);

    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    std::int64_t Position() const { return position_; }
    TBzip2Progress OnProgress;

private:
    [[noreturn]] void Damaged(const std::string& why) const;
    bool FillInput();

    std::FILE* file_ = nullptr;
    bz_stream stream_ {};
    bool started_ = false;
    bool ended_ = false;
    std::vector<char> in_;
    std::int64_t position_ = 0;
    std::atomic<bool> cancelled_ {false};
    std::string fileName_;
};
