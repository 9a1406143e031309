// Bzip2File: bzip2 compression and decompression streams over files, with
// progress, cancel and a strict end-of-stream check (see Bzip2File.h).
#include "session/backup/Bzip2File.h"

#include <cstring>

namespace {

constexpr int kBlockSize100k = 1;   // 100 000-byte blocks
constexpr int kWorkFactor = 0;      // the library's default
constexpr std::size_t kBufferSize = 65536;

}  // namespace

// ---- writer ------------------------------------------------------------

Bzip2Writer::Bzip2Writer(const std::string& fileName) : out_(kBufferSize), fileName_(fileName)
{
    file_ = std::fopen(fileName.c_str(), "wb");
    if (!file_)
        throw EBzip2Error("Unable to create " + fileName + ": " + std::strerror(errno));
    if (BZ2_bzCompressInit(&stream_, kBlockSize100k, 0, kWorkFactor) != BZ_OK) {
        std::fclose(file_);
        file_ = nullptr;
        throw EBzip2Error("Unable to start the compression of " + fileName);
    }
    started_ = true;
}

Bzip2Writer::~Bzip2Writer() { Release(); }

void Bzip2Writer::Release()
{
    if (started_)
        BZ2_bzCompressEnd(&stream_);
    started_ = false;
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

void Bzip2Writer::Drain(int action)
{
    for (;;) {
        stream_.next_out = out_.data();
        stream_.avail_out = static_cast<unsigned>(out_.size());
        const int rc = BZ2_bzCompress(&stream_, action);
        if (rc < 0)
            throw EBzip2Error("Compression of " + fileName_ + " failed (bzip2 error " + std::to_string(rc) + ")");
        const std::size_t produced = out_.size() - stream_.avail_out;
        if (produced && std::fwrite(out_.data(), 1, produced, file_) != produced)
            throw EBzip2Error("Unable to write " + fileName_ + ": " + std::strerror(errno));
        if (action == BZ_RUN && stream_.avail_in == 0)
            return;
        if (action == BZ_FINISH && rc == BZ_STREAM_END)
            return;
    }
}

void Bzip2Writer::Write(const void* data, std::size_t size)
{
    if (cancelled_)
        throw EBzip2Cancelled("Compression cancelled.");
    if (!started_)
        throw EBzip2Error("The compression stream of " + fileName_ + " is closed");
    stream_.next_in = const_cast<char*>(static_cast<const char*>(data));
    stream_.avail_in = static_cast<unsigned>(size);
    Drain(BZ_RUN);
    position_ += static_cast<std::int64_t>(size);
    if (OnProgress)
        OnProgress(position_);
}

void Bzip2Writer::Close()
{
    if (!started_)
        return;
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    Drain(BZ_FINISH);
    BZ2_bzCompressEnd(&stream_);
    started_ = false;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed)
        throw EBzip2Error("Unable to write " + fileName_ + ": " + std::strerror(errno));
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
