// Sort keys: one fixed-layout text per gathered record, made of one segment
// per sort field, compared as plain strings. Stored in the record's own
// REPORT_SORT (200 characters) or in a row of the work table TBL_SORT.
#pragma once

#include "platform/fb/TVxFBValue.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/gather/run/GatherState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TVxFBQuery;
class TVxFBDatabase;
class TVxFBTransaction;

constexpr std::size_t kReportSortWidth = 200;

// How a sort field's segment is made: the segment rule and its width.
struct TSortAttributes {
    int Kind = 0;
    int Width = 0;
};
TSortAttributes SortAttributesOf(const ReportSymbolInfo& symbol);

// The key of the query's current row. `recordType` is the digit "0".."4"
// of the keyed table; `fromText` the FROM line of the walked query (it
// tells which carrier table Cf2 and Csf2 read).
std::string BuildSortKey(TVxFBQuery& rows, const TSortCodes& codes, char recordType, const std::string& fromText);
std::string BuildSortKeySegment(const ReportSymbolInfo& symbol, TVxFBQuery& rows, char recordType,
                                const std::string& fromText);
// A sort field's symbol, looked up once per code.
const ReportSymbolInfo& SortSymbol(TSymbolCode code);
// The column whose value a segment reads: the symbol's column (or name),
// upper case; Cf2 and Csf2 read the key column of the carrier table that
// the FROM line names.
std::string SortColumnOf(const ReportSymbolInfo& symbol, const std::string& fromText);
// The address lines, which keys hold in their sort form.
bool IsAddressLineColumn(const std::string& column);
// A subscriber row's name as keys sort it: a person's last, first, suffix
// and prefix, else the company and prefix; 30 characters, upper case.
std::string SubscriberSortName(TVxFBQuery& rows);
// The sort form of an address line: street, house number, unit.
std::string ParseAddressLineForSort(const std::string& line);
// Keys every subscriber into TBL_ADDRESS.REPORT_SORT.
void WriteAddressReportSort(const TSortCodes& codes, std::uint8_t& result);
// A key cut to REPORT_SORT's width (logged once per run when cut).
std::string FitReportSort(const std::string& key);

// The rows of TBL_SORT written through prepared statements: the rows are
// held and written kSortRowsPerBlock at a time by one execute block, the
// last ones by one insert each. Flush writes the rows still held; the rows
// of a writer that is not flushed are dropped.
class TSortKeyWriter {
public:
    TSortKeyWriter();
    ~TSortKeyWriter();
    // Empties the work table ("Delete From TBL_SORT ").
    static void EmptySortTable();
    struct TRow {
        int SortId = 0;
        int RecordType = 0;
        std::string Key;
        // Columns set besides the key, by name.
        std::vector<std::pair<std::string, TVxFBValue>> Ids;
    };
    void Write(const TRow& row);
    void Flush();

private:
    void WriteHeld(TVxFBQuery& statement, std::size_t from, std::size_t rows);

    std::unique_ptr<TVxFBQuery> insert_, block_;
    std::vector<TRow> held_;
};
