// Bzip2File: bzip2 compression and decompression streams over files, with
// progress, cancel and a strict end-of-stream check (see Bzip2File.h).
#include "session/backup/Bzip2File.h"

#include <cstring>

namespace {

constexpr std::size_t kBufferSize = 65536;
constexpr unsigned kChunksPerThread = 2;  // in flight: one packing, one waiting

}  // namespace

// ---- writer ------------------------------------------------------------

// The input is cut into chunks of one full block each (Bzip2ChunkCut), packed on the packer's
// workers; the blocks are joined into the stream here, in order, on the
// thread that writes. At most a few chunks per worker are in flight, so the
// memory stays small and a writer faster than the packing waits for it.

Bzip2Writer::Bzip2Writer(const std::string& fileName) : fileName_(fileName)
{
    try {
        owned_ = std::make_unique<vxos::StagedOutput>(fileName);
    } catch (const std::exception& e) {
        throw EBzip2Error("Unable to create " + fileName + ": " + e.what());
    }
    out_ = owned_.get();
    chunk_.reserve(kBzip2ChunkSize);
}

Bzip2Writer::Bzip2Writer(vxos::StagedOutput& output) : out_(&output), fileName_(output.Target())
{
    chunk_.reserve(kBzip2ChunkSize);
}

// The packer's destructor drops the chunks not yet packed and joins its
// workers; a file of its own not closed is dropped with the writer.
Bzip2Writer::~Bzip2Writer() = default;

void Bzip2Writer::CheckWritable() const
{
    if (cancelled_)
        throw EBzip2Cancelled("Compression cancelled.");
    if (!failure_.empty())
        throw EBzip2Error(failure_);
    if (!out_)
        throw EBzip2Error("The compression stream of " + fileName_ + " is closed");
}

void Bzip2Writer::WriteOut()
{
    const std::string bytes = stream_.TakeBytes();
    try {
        out_->Write(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        throw EBzip2Error(e.what());
    }
}

void Bzip2Writer::WriteBlock(const Bzip2Block& block)
{
    stream_.Append(block);
    if (stream_.PendingBytes() >= kBufferSize)
        WriteOut();
}

void Bzip2Writer::SubmitChunk()
{
    packer_.Submit(std::move(chunk_));
    chunk_.clear();
    chunk_.reserve(kBzip2ChunkSize);
    cut_.Restart();
    while (packer_.InFlight() > kChunksPerThread * packer_.Threads())
        WriteBlock(packer_.TakeOldest());
}

void Bzip2Writer::Write(const void* data, std::size_t size)
{
    CheckWritable();
    try {
        const char* bytes = static_cast<const char*>(data);
        for (std::size_t left = size; left > 0;) {
            const std::size_t taken = cut_.Take(bytes, left);
            chunk_.append(bytes, taken);
            bytes += taken;
            left -= taken;
            if (left > 0)  // the chunk is full
                SubmitChunk();
        }
    } catch (const std::exception& e) {
        failure_ = e.what();  // the stream lost a part: nothing more may join it
        throw;
    }
    position_ += static_cast<std::int64_t>(size);
    if (OnProgress)
        OnProgress(position_);
}

void Bzip2Writer::Close()
{
    if (!out_ && failure_.empty())
        return;  // closed already
    CheckWritable();
    try {
        if (!chunk_.empty())
            SubmitChunk();
        while (packer_.InFlight() > 0)
            WriteBlock(packer_.TakeOldest());
        stream_.Finish();
        WriteOut();
        out_ = nullptr;
        if (owned_)
            owned_->Commit();
    } catch (const EBzip2Error& e) {
        failure_ = e.what();
        throw;
    } catch (const std::exception& e) {
        failure_ = e.what();
        throw EBzip2Error(failure_);
    }
}

// ---- reader ------------------------------------------------------------

Bzip2Reader::Bzip2Reader(const std::string& fileName) : in_(kBufferSize), fileName_(fileName)
{
    file_ = std::fopen(fileName.c_str(), "rb");
    if (!file_)
        throw EBzip2Error("Unable to open " + fileName + ": " + std::strerror(errno));
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) {
        std::fclose(file_);
        file_ = nullptr;
        throw EBzip2Error("Unable to start the decompression of " + fileName);
    }
    started_ = true;
}

Bzip2Reader::~Bzip2Reader()
{
    if (started_)
        BZ2_bzDecompressEnd(&stream_);
    if (file_)
        std::fclose(file_);
}

void Bzip2Reader::Damaged(const std::string& why) const
{
    throw EBzip2Damaged("The file " + fileName_ + " is damaged and cannot be unpacked (" + why + ").");
}

bool Bzip2Reader::FillInput()
{
    const std::size_t got = std::fread(in_.data(), 1, in_.size(), file_);
    if (got == 0 && std::ferror(file_))
        throw EBzip2Error("Unable to read " + fileName_ + ": " + std::strerror(errno));
    stream_.next_in = in_.data();
    stream_.avail_in = static_cast<unsigned>(got);
    return got > 0;
}

std::size_t Bzip2Reader::Read(void* data, std::size_t size)
{
    if (cancelled_)
        throw EBzip2Cancelled("Decompression cancelled.");
    if (ended_ || size == 0)
        return 0;
    stream_.next_out = static_cast<char*>(data);
    stream_.avail_out = static_cast<unsigned>(size);
    while (stream_.avail_out > 0) {
        if (stream_.avail_in == 0 && !FillInput()) {
            if (position_ == 0 && stream_.total_in_lo32 == 0 && stream_.total_in_hi32 == 0)
                Damaged("it is empty");
            Damaged("it ends before the end of its data");
        }
        const int rc = BZ2_bzDecompress(&stream_);
        if (rc == BZ_STREAM_END) {
            ended_ = true;
            // Nothing may follow the one stream of the file.
            if (stream_.avail_in > 0 || FillInput())
                Damaged("unexpected data after the end of the stream");
            break;
        }
        if (rc == BZ_DATA_ERROR_MAGIC)
            Damaged("not a bzip2 file");
        if (rc == BZ_DATA_ERROR)
            Damaged("corrupt data");
        if (rc != BZ_OK)
            throw EBzip2Error("Decompression of " + fileName_ + " failed (bzip2 error " + std::to_string(rc) + ")");
    }
    const std::size_t produced = size - stream_.avail_out;
    position_ += static_cast<std::int64_t>(produced);
    if (produced && OnProgress)
        OnProgress(position_);
    return produced;
}
