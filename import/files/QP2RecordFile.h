// TQP2RecordFile: one of the older product's record files, records of one
// fixed size read in file order. The file is opened read-only and holds a
// shared lock while open, so a writer that locks the file is kept out.
// Records are numbered from 1; a partial record at the end is not counted,
// but reading it raises (the file was cut short).
//
//   TQP2RecordFile file(folder + "qpaddrAA.dat", 397);   // raises EInOutError
//   TQP2Record record;
//   while (file.ReadNext(record)) { ... file.RecordNumber() ... }
#pragma once

#include "base/VxException.h"
#include "base/VxRecordFile.h"
#include "import/files/QP2Encodings.h"

#include <cstdint>
#include <string>
#include <vector>

// A record file that cannot be opened or read.
class EInOutError : public EVxException {
public:
    using EVxException::EVxException;
};

// Why a record file cannot be read as whole records of `recordSize` (the
// shared rule of record files from outside, VxRecordFile): "" when it can
// (or cannot be opened: its reader says so), else "The file <name> is
// damaged: <what is wrong>." `record` checks each record further.
std::string RecordFileDamage(const std::string& fileName, std::size_t recordSize, TVxRecordCheck record = {});
std::string RecordFileDamage(const std::string& fileName, const TVxBinaryRecordRule& rule);
// The same sentence for a damage the shared rule found.
std::string DamageText(const EVxDamagedFile& damage);

// A file the import of a list reads: records of one size, or a printed
// report text (RecordSize 0).
struct TQP2ListFile {
    std::string Name;
    std::size_t RecordSize;
    bool Needed;      // a list without it cannot be imported
    bool MayBeEmpty;  // files read by their first record (or by record number) never are
};
// Every file the import of list `code` reads from the data folder.
std::vector<TQP2ListFile> QP2ListFiles(const std::string& dataFolder, const std::string& code);
// The printed CASS reports: text with page breaks, whose last line may lack
// its end; read (and UTF-8 converted, a letter Windows-1252 lacks replaced,
// bytes no UTF-8 holds taken as Windows-1252) through the shared rule.
TVxTextRecordRule ReportTextRule();

// Every file the import of list `code` reads from the data folder, and why
// each that is missing (and needed) or damaged cannot be read: the lines of
// the conversion log, none when every file is whole. The files are checked
// before anything is written, so a damaged one never ends a conversion
// halfway or is read as garbage.
std::vector<std::string> ListFileDamages(const std::string& dataFolder, const std::string& code);

class TQP2RecordFile {
public:
    TQP2RecordFile(const std::string& fileName, std::size_t recordSize);
    ~TQP2RecordFile();
    TQP2RecordFile(const TQP2RecordFile&) = delete;
    TQP2RecordFile& operator=(const TQP2RecordFile&) = delete;

    // Whole records in the file.
    std::int64_t RecordCount() const { return recordCount_; }
    // The next record; false at the end of the file. A short last record
    // raises EInOutError.
    bool ReadNext(TQP2Record& record);
    // The number of the record read last (0 before the first).
    std::int64_t RecordNumber() const { return recordNumber_; }
    const std::string& FileName() const { return fileName_; }
    void Close();

    // The first record of a file, read whole (the general information and
    // list configuration records); raises when the file is missing or short.
    static TQP2Record ReadFirstRecord(const std::string& fileName, std::size_t recordSize);

private:
    std::string fileName_;
    std::size_t recordSize_;
    int fd_ = -1;
    std::int64_t recordCount_ = 0;
    std::int64_t recordNumber_ = 0;
    std::string buffer_;
    std::size_t bufferPos_ = 0;
    bool endOfFile_ = false;
};
