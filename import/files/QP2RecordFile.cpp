// The older product's record files (see QP2RecordFile.h).
#include "import/files/QP2RecordFile.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records are read in blocks; a record file is read once, front to back.
constexpr std::size_t kBlockSize = 1 << 16;

[[noreturn]] void ThrowIoError(const std::string& fileName, int error)
{
    throw EInOutError("I/O error: " + std::string(std::strerror(error)) + " (" + fileName + ")");
}

// The text encoding whose byte-order mark `start` begins with, or "".
std::string ByteOrderMarkEncoding(const std::string& start)
{
    static const struct {
        const char* mark;
        const char* encoding;
    } marks[] = {{"\xEF\xBB\xBF", "UTF-8"}, {"\xFF\xFE", "UTF-16"}, {"\xFE\xFF", "UTF-16"}};
    for (const auto& m : marks)
        if (start.rfind(m.mark, 0) == 0) return m.encoding;
    return {};
}

}  // namespace

std::string RecordFileDamage(const std::string& fileName, std::size_t recordSize)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    std::string start(3, '\0');
    const bool read = ::fstat(fd, &info) == 0 && ::pread(fd, start.data(), start.size(), 0) >= 0;
    ::close(fd);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (!read || size % recordSize == 0) return {};
    std::string text = "The file " + fileName + " is damaged: its " + std::to_string(size) +
                       " bytes are not a whole number of " + std::to_string(recordSize) + "-byte records";
    const std::string encoding = ByteOrderMarkEncoding(start.substr(0, std::min<std::uint64_t>(size, 3)));
    if (!encoding.empty())
        text += ", and it starts with the byte-order mark of " + encoding + " text: it was saved in another encoding";
    return text + ".";
}

TQP2RecordFile::TQP2RecordFile(const std::string& fileName, std::size_t recordSize)
    : fileName_(fileName), recordSize_(recordSize)
{
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) ThrowIoError(fileName, errno);
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        Close();
        ThrowIoError(fileName, error == EWOULDBLOCK ? EACCES : error);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        Close();
        ThrowIoError(fileName, error);
    }
    recordCount_ = static_cast<std::int64_t>(info.st_size) / static_cast<std::int64_t>(recordSize_);
}

TQP2RecordFile::~TQP2RecordFile() { Close(); }

void TQP2RecordFile::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
        fd_ = -1;
    }
}

bool TQP2RecordFile::ReadNext(TQP2Record& record)
{
    if (fd_ < 0) throw EInOutError("I/O error: file not open (" + fileName_ + ")");
    record.clear();
    while (record.size() < recordSize_) {
        if (bufferPos_ == buffer_.size()) {
            if (endOfFile_) break;
            buffer_.resize(kBlockSize);
            const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got < 0) ThrowIoError(fileName_, errno);
            buffer_.resize(static_cast<std::size_t>(got));
            bufferPos_ = 0;
            if (got == 0) {
                endOfFile_ = true;
                break;
            }
        }
        const std::size_t take = std::min(recordSize_ - record.size(), buffer_.size() - bufferPos_);
        record.append(buffer_, bufferPos_, take);
        bufferPos_ += take;
    }
    if (record.empty()) return false;
    if (record.size() < recordSize_) throw EInOutError("I/O error: read beyond end of file (" + fileName_ + ")");
    ++recordNumber_;
    return true;
}

TQP2Record TQP2RecordFile::ReadFirstRecord(const std::string& fileName, std::size_t recordSize)
{
    TQP2RecordFile file(fileName, recordSize);
    TQP2Record record;
    if (!file.ReadNext(record)) throw EInOutError("I/O error: read beyond end of file (" + fileName + ")");
    return record;
}
