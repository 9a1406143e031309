/*
 * Reads and rewrites archive rows through queries on the list's own connection and transaction.
 * Lookups give a TArchiveRow whose Id then serves ReadArchiveLines and WriteArchiveLines, which
 * turn the REPORT_DATA blob into lines and back. Nothing is committed here: a caller that writes
 * decides when the change becomes permanent.
 */
#include "reports/gather/archive/ArchiveRows.h"

#include "platform/fb/TVxFBQuery.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"

#include <string_view>

namespace {

// The column name is joined into the statement because a parameter can stand only for a value; the
// callers pass fixed names. Ids run downward, so the first row fetched is the last one stored
// under the highest id. Without a match the row keeps its defaults, with Id 0.
TArchiveRow LastRow(const std::string& column, TDateTime closeDate, const std::string& value)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, PRINTED_DATE from TBL_POSTAL_REP_ARCHIVE where " + column +
             " = :VALUE and CLOSE_DATE = :CLOSE_DATE order by POSTAL_REP_ARCHIVE_ID desc");
    q.ParamByName("VALUE").SetAsString(value);
    q.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
    q.ExecQuery();
    TArchiveRow row;
    if (!q.Eof()) {
        row.Id = q.Fields(0).AsInt64();
        row.CloseDate = q.Fields(1).AsDateTime();
        row.Printed = !q.Fields(2).IsNull();
    }
    q.Close();
    return row;
}

}  // namespace

TArchiveRow FindArchiveRow(TDateTime closeDate, const std::string& reportType)
{
    return LastRow("REPORT_TYPE", closeDate, reportType);
}

TArchiveRow FindArchiveRowByReportID(TDateTime closeDate, const std::string& alphaReportID)
{
    return LastRow("ALPHA_REPORT_ID", closeDate, alphaReportID);
}

TDateTime NewestArchiveCloseDate(const std::string& firstID, const std::string& secondID)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select max(CLOSE_DATE) from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID in (:FIRST, :SECOND)");
    q.ParamByName("FIRST").SetAsString(firstID);
    q.ParamByName("SECOND").SetAsString(secondID);
    q.ExecQuery();
    // max() over no rows still returns one row, holding null, so the null test is what catches an
    // archive without these ids.
    const TDateTime newest = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsDateTime();
    q.Close();
    return newest;
}

std::int64_t CountArchiveRows()
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select count(*) from TBL_POSTAL_REP_ARCHIVE");
    q.ExecQuery();
    const std::int64_t count = q.Fields(0).AsInt64();
    q.Close();
    return count;
}

TVxLines ReadArchiveLines(std::int64_t id)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ID");
    q.ParamByName("ID").SetAsInt64(id);
    q.ExecQuery();
    // Archived texts run to tens of megabytes: they are split into lines as
    // the blob is read, never held whole.
    TVxLines lines;
    // The start of a line whose end has not been read yet. Pieces "AB\r\nC" and "D\r\n" give "AB"
    // at once, keep "C" here, and complete it to "CD" with the second piece.
    std::string partial;
    const auto add = [&](std::string_view line) {
        // The CR is removed when a line is complete and not per piece, so a CR LF pair split
        // between two pieces is still recognized.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
    };
    if (!q.Eof())
        q.ReadBlobPieces(0, [&](std::string_view piece) {
            for (std::size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n')) {
                if (partial.empty()) {
                    add(piece.substr(0, end));
                } else {
                    partial.append(piece.data(), end);
                    add(partial);
                    partial.clear();
                }
                piece.remove_prefix(end + 1);
            }
            partial.append(piece.data(), piece.size());
        });
    // Only a text that does not end in a line break has something left here; one that does gets no
    // extra empty line.
    if (!partial.empty())
        add(partial);
    q.Close();
    return lines;
}

void WriteArchiveLines(std::int64_t id, const TVxLines& lines, const std::function<std::string()>& lastLine)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :REPORT_DATA where POSTAL_REP_ARCHIVE_ID = :ID");
    // The text goes to the blob line by line, never joined whole.
    const std::uint64_t blob = q.WriteBlobPieces([&](const std::function<void(std::string_view)>& put) {
        for (const std::string& line : lines) {
            put(line);
            put("\r\n");
        }
        if (lastLine) {
            const std::string line = lastLine();
            if (!line.empty()) {
                put(line);
                put("\r\n");
            }
        }
    });
    q.ParamByName("REPORT_DATA").SetValue(TVxFBValue::FromBlobId(blob));
    q.ParamByName("ID").SetAsInt64(id);
    q.ExecQuery();
    q.Close();
}
