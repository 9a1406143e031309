// The older product's record files (see QP2RecordFile.h).
#include "import/files/QP2RecordFile.h"

#include "import/files/QP2Layouts.h"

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

}  // namespace

std::vector<TQP2ListFile> QP2ListFiles(const std::string& folder, const std::string& code)
{
    auto file = [&](const char* kind) { return qp2::FileName(folder, kind, code); };
    return {
        {file("gifl"), qp2::kGeneralInfoSize, true, false},    {file("lcfg"), qp2::kListConfigSize, true, false},
        {file("addr"), qp2::kAddressSize, true, false},        {file("axad"), qp2::kAuxAddressSize, true, false},
        {file("cdra"), qp2::kCarrierSize, true, true},         {file("tcdr"), qp2::kCarrierStatsSize, true, true},
        {file("ictr"), qp2::kIncomeTranSize, false, true},     {file("isrt"), qp2::kInsertSize, false, true},
        {file("rout"), qp2::kRouteSize, false, true},          {file("dist"), qp2::kRouteSize, false, true},
        {file("mssg"), qp2::kMessageSize, false, false},       {file("port"), qp2::kPromoRateFileSize, false, false},
        {file("satf"), qp2::kSaturationSize, false, true},     {file("smpl"), qp2::kSampleSize, false, true},
        {file("bndl"), qp2::kSampleSize, false, true},         {file("s2fc"), qp2::kSortControl2cSize, false, false},
        {file("s3lc"), qp2::kSortControl3cSize, false, false}, {file("2scf"), qp2::kScfExceptionSize, false, false},
        {folder + "qpcnfg.sys", qp2::kSystemConfigSize, true, false},
        {folder + "qpuzcs.sys", qp2::kZipNameSize, true, false},
        {folder + "qpxzcs.sys", qp2::kZipNameSize, true, false},
        {folder + "qp3553" + code + ".txt", 0, false, true},
        {folder + "qpcsin" + code + ".txt", 0, false, true},
    };
}

// The printed CASS reports are kept as they are: text with page breaks,
// whose last line may lack its end; only their encoding is checked. The
// list keeps them: a letter Windows-1252 lacks is replaced, bytes no UTF-8
// holds in a UTF-8 text are taken as Windows-1252.
TVxTextRecordRule ReportTextRule()
{
    TVxTextRecordRule rule;
    rule.MayBeEmpty = true;
    rule.FormFeeds = true;
    rule.LastLineEndOptional = true;
    rule.Lacking = TVxLacking::Replaced;
    return rule;
}

std::string DamageText(const EVxDamagedFile& damage)
{
    std::string where;
    if (damage.Where == EVxDamagedFile::Place::Record) where = "record " + std::to_string(damage.Number) + ": ";
    if (damage.Where == EVxDamagedFile::Place::Line) where = "line " + std::to_string(damage.Number) + ": ";
    return "The file " + damage.FileName + " is damaged: " + where + damage.Reason + ".";
}

std::string RecordFileDamage(const std::string& fileName, std::size_t recordSize, TVxRecordCheck record)
{
    TVxBinaryRecordRule rule;
    rule.RecordSize = recordSize;
    rule.Record = std::move(record);
    return RecordFileDamage(fileName, rule);
}

std::string RecordFileDamage(const std::string& fileName, const TVxBinaryRecordRule& rule)
{
    if (::access(fileName.c_str(), R_OK) != 0) return {};
    try {
        CheckBinaryRecordFile(fileName, rule);
    } catch (const EVxDamagedFile& e) {
        return DamageText(e);
    } catch (const EVxException& e) {
        return e.what();
    }
    return {};
}

std::vector<std::string> ListFileDamages(const std::string& dataFolder, const std::string& code)
{
    std::vector<std::string> lines;
    for (const TQP2ListFile& file : QP2ListFiles(dataFolder, code)) {
        if (::access(file.Name.c_str(), F_OK) != 0) {
            if (file.Needed) lines.push_back("Unable to access file " + file.Name);
            continue;
        }
        // Checked here, read again by the conversion: a pipe would give
        // nothing the second time.
        if (const std::string other = NotAFileDamage(file.Name); !other.empty()) {
            lines.push_back(DamageText(EVxDamagedFile(file.Name, EVxDamagedFile::Place::File, 0,
                                                      other + "; the import reads each file of the list more than once")));
            continue;
        }
        if (file.RecordSize > 0) {
            TVxBinaryRecordRule rule;
            rule.RecordSize = file.RecordSize;
            rule.MayBeEmpty = file.MayBeEmpty;
            if (std::string damage = RecordFileDamage(file.Name, rule); !damage.empty()) lines.push_back(damage);
            continue;
        }
        try {
            CheckTextRecordFile(file.Name, ReportTextRule());
        } catch (const EVxDamagedFile& e) {
            lines.push_back(DamageText(e));
        } catch (const EVxException& e) {
            lines.push_back(e.what());
        }
    }
    return lines;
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
