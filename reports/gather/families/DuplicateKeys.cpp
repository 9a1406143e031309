// The duplicate report: subscribers whose address lines look alike (the
// same first 30 characters in the same 5-digit ZIP code).
#include "platform/fb/TVxFBQuery.h"
#include "reports/gather/families/RecordGatherers.h"
#include "reports/gather/keys/SortKeys.h"
#include "session/list/TPdmList.h"

#include <utility>
#include <vector>

namespace {

// The 5 ZIP characters and the 30 of the address line; what follows them in the key plays no part
// in the comparison.
constexpr std::size_t kComparedLength = 35;

// A null gives blanks, a long text is cut and a short one filled, so each part of the key starts
// at a fixed place.
std::string Padded(const TVxFBValue& value, std::size_t width)
{
    std::string text = value.IsNull() ? std::string() : value.AsString().substr(0, width);
    text.resize(width, ' ');
    return text;
}

// The key is 40 characters: ZIP at 0, line at 5, four blanks at 35 and the line's digit at 39.
// MarkTwins puts its mark in the first of those blanks.
std::string DuplicateKey(const TVxFBValue& zip, const TVxFBValue& line, char which)
{
    return Padded(zip, 5) + Padded(line, 30) + "    " + which;
}

// One key row per address line of every subscriber.
void WriteLineKeys(std::uint8_t& result)
{
    TPdmList& list = GatherList();
    TSortKeyWriter writer;
    TVxFBQuery rows(list.dbcList, list.ibtList);
    rows.SetSQL("Select ADDRESS_ID, ZIP, ADDR1, ADDR2 From TBL_ADDRESS ");
    int number = 0;
    for (rows.ExecQuery(); !rows.Eof(); rows.Next()) {
        const TVxFBValue id = rows.FieldByName("ADDRESS_ID").Value();
        const TVxFBValue zip = rows.FieldByName("ZIP").Value();
        for (const auto& [column, which, progress] : {std::tuple {"ADDR1", '1', "Duplicate Key "},
                                                      std::tuple {"ADDR2", '2', "Duplicate 2 Key "}}) {
            const TVxFBValue line = rows.FieldByName(column).Value();
            // A missing line gets no row and uses up no number.
            if (line.IsNull())
                continue;
            if (++number % 25 == 0)
                AddGatherProgress(progress + std::to_string(number));
            writer.Write({number, 0, DuplicateKey(zip, line, which), {{"AGENT_REC_ID", id}}});
        }
        if (!CheckGatherCancel(result))
            break;
    }
    writer.Flush();
    rows.Close();
}

// Marks the twins in key order and drops the rows without one.
void MarkTwins(std::uint8_t& result)
{
    // Equal keys stand next to each other, so comparing with the previous row is enough. For the
    // keys A, A, B the second A is marked, the first stays because its successor matched, and B,
    // unmarked with no match after it, has its AGENT_REC_ID set to 0.
    TPdmList& list = GatherList();
    TVxFBQuery rows(list.dbcList, list.ibtList);
    rows.SetSQL("Select SORT_ID, SORT_KEY From TBL_SORT Order by SORT_KEY");
    TVxFBQuery mark(list.dbcList, list.ibtList);
    mark.SetSQL("update TBL_SORT set SORT_KEY = :SORT_KEY, RACK_REC_ID = 0 where SORT_ID = :SORT_ID");
    TVxFBQuery alone(list.dbcList, list.ibtList);
    alone.SetSQL("update TBL_SORT set AGENT_REC_ID = 0 where SORT_ID = :SORT_ID");
    const auto dropAlone = [&](int sortId) {
        alone.ParamByName("SORT_ID").SetAsInteger(sortId);
        alone.ExecQuery();
    };
    std::string previousKey;
    int previousId = 0;
    bool previousMarked = false, first = true;
    // Read first: a changed key must not meet the walk again.
    std::vector<std::pair<int, std::string>> keys;
    for (rows.ExecQuery(); !rows.Eof(); rows.Next())
        keys.emplace_back(rows.FieldByName("SORT_ID").AsInteger(), rows.FieldByName("SORT_KEY").AsString());
    rows.Close();
    for (auto& [sortId, key] : keys) {
        bool marked = false;
        if (!first) {
            if (sortId % 25 == 0)
                AddGatherProgress("Duplicate Key " + std::to_string(sortId));
            if (key.substr(0, kComparedLength) == previousKey.substr(0, kComparedLength)) {
                // Makes sure that place 35 exists before it is written. The place lies behind the
                // compared 35 characters, so a marked key still matches the next twin.
                key.resize(std::max<std::size_t>(key.size(), 36), ' ');
                key[35] = 'x';
                mark.ParamByName("SORT_KEY").SetAsString(key);
                mark.ParamByName("SORT_ID").SetAsInteger(sortId);
                mark.ExecQuery();
                marked = true;
            } else if (!previousMarked) {
                dropAlone(previousId);
            }
        }
        first = false;
        previousKey = key;
        previousId = sortId;
        previousMarked = marked;
        if (!CheckGatherCancel(result))
            break;
    }
    // The last row has no successor to decide for it, so it is settled here.
    if (!first && !previousMarked)
        dropAlone(previousId);
}

}  // namespace

void BuildDuplicateKeys(std::uint8_t& result)
{
    TPdmList& list = GatherList();
    TSortKeyWriter::EmptySortTable();
    WriteLineKeys(result);
    // The twins are marked only once all key rows are written. The final select leaves out the
    // rows whose AGENT_REC_ID was set to 0; its text is set even for a stopped run, but not
    // opened.
    if (result != kGatherCancelled && result != kGatherNothing)
        MarkTwins(result);
    TVxFBQuery& records = list.Query("ibq_RFile1");
    records.Close();
    records.SetSQL("Select * From TBL_SORT Where AGENT_REC_ID > 0 Order by SORT_KEY");
    if (result != kGatherCancelled && result != kGatherNothing)
        OpenAndCheckRecords(result, records);
}
