// The list export: the subscriber records of the open list, with the three
// fields of each subscriber's last payment, written row by row to a CSV file
// or an .xlsx workbook. A file is written beside the chosen one and takes
// its name only whole (vxos::StagedOutput), so a stopped or failed export
// leaves the file that was there before. The subscriber's web password is never
// written: its column shows "********" where one is set.
//
//   TListExport exportRun(*dmList);
//   exportRun.Choice = 1; exportRun.Source = finderSource;
//   TCsvExportWriter csv(fileName);
//   exportRun.Run(csv, progress);
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"
#include "base/VxException.h"
#include "platform/os/StagedOutput.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TPdmList;
class TVxFBQuery;

// One cell of a row; a null cell stays empty.
struct TExportValue {
    bool null = true;
    bool number = false;
    std::string text;  // Windows-1252, as the list holds it
    double value = 0;
};

// Where the rows go. Finish makes the file appear under its name; a writer
// destroyed without Finish removes what it wrote.
class TExportWriter {
public:
    virtual ~TExportWriter() = default;
    virtual void WriteRow(const std::vector<TExportValue>& row) = 0;
    virtual void Finish() = 0;
    virtual const std::string& FileName() const = 0;
};

// CSV: lines ending CR LF, values separated by ",", a value holding ",", CR,
// LF or a double quote enclosed in double quotes with each double quote
// doubled. Raises EVxException with the system's text when writing fails.
class TCsvExportWriter : public TExportWriter {
public:
    explicit TCsvExportWriter(const std::string& fileName);
    ~TCsvExportWriter() override;
    void WriteRow(const std::vector<TExportValue>& row) override;
    void Finish() override;
    const std::string& FileName() const override { return fileName_; }
    static std::string Quoted(const std::string& value);

private:
    std::string fileName_;
    vxos::StagedOutput output_;
};

// An .xlsx workbook of one worksheet; numbers as numbers, the rest as text;
// the header row's columns fitted to their widest value.
class TXlsxExportWriter : public TExportWriter {
public:
    explicit TXlsxExportWriter(const std::string& fileName);
    ~TXlsxExportWriter() override;
    void WriteRow(const std::vector<TExportValue>& row) override;
    void Finish() override;
    const std::string& FileName() const override { return fileName_; }

private:
    struct Book;
    std::string fileName_;
    vxos::StagedOutput output_;
    std::unique_ptr<Book> book_;
};

// A stop request ends the export through this exception.
class ECancelException : public EVxException {
public:
    ECancelException() : EVxException("user cancelled") {}
};

struct TLastPayment {
    TDateTime date = 0;
    Currency amount;
    std::optional<int> term;
};

// The records the subscriber finder shows: its select, how its parameters
// are bound, how many records it holds and the names of its displayed columns.
struct TExportSource {
    std::string selectSql;
    std::function<void(TVxFBQuery&)> bindParams;
    int recordCount = 0;
    std::vector<std::string> displayedColumns;
};

// What an export run reports as it goes.
class IExportProgress {
public:
    virtual ~IExportProgress() = default;
    virtual void Task(const std::string& text, int maximum) = 0;
    virtual void Line(const std::string& text) = 0;
    // A row that could not be written; false asks to stop.
    virtual bool RowFailed(const std::string& message) = 0;
};

class TListExport {
public:
    static constexpr int kExtraColumns = 3;
    static constexpr int kLeadingColumns = 167;

    explicit TListExport(TPdmList& list);

    // 0 every TBL_ADDRESS row, 1 every column of the shown records, 2 the
    // displayed columns of the shown records.
    int Choice = 1;
    bool CsvMode = true;
    // List.Export.CSV.Note.Blank: the NOTE column is written empty to CSV.
    bool BlankNote = false;
    // The run modes whose row errors list every column of the record.
    bool ListColumnsOnError = false;
    TExportSource Source;
    // The subscriber's last payment; unset: the payment columns stay empty.
    std::function<std::optional<TLastPayment>(int addressId)> LastPayment;
    std::atomic<bool> StopRequested {false};

    // Writes every row; raises ECancelException on a stop and any other
    // error as it comes. Answers the number of records exported.
    int Run(TExportWriter& writer, IExportProgress& progress);

    // The choice-1 select: everything between "SELECT " and the start of
    // " FROM TBL_" becomes "*" (the statement in capitals, line breaks as blanks).
    static std::string AllColumnsSql(const std::string& shownSql);
    // The output position of each of `count` exported columns with k leading
    // ones: the first k, then the three payment columns, then the rest.
    static int OutputColumn(int column, int leading);

private:
    TPdmList& list_;
};
