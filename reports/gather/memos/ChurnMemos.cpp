/*
 * Selects the memos that match the run's date and delivery answers, writes one TBL_SORT row for
 * each, and sets up ibq_RFile1 to read that table in key order. TMemoNames runs one prepared
 * lookup per memo to get the name part of the key. The sort table is emptied before the first
 * write and flushed before the final select, because that select reads all of TBL_SORT.
 */
#include "reports/gather/memos/ChurnMemos.h"

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"

#include <memory>

namespace {

// The memo's subscriber, looked up by ADDRESS_ID; blanks when it is gone.
class TMemoNames {
public:
    TMemoNames()
    {
        TPdmList& list = GatherList();
        lookup_ = std::make_unique<TVxFBQuery>(list.dbcList, list.ibtList);
        lookup_->SetSQL("select NAME_TYPE_ID, NAME_LAST, NAME_FIRST, NAME_SUFFIX, NAME_PREFIX, NAME_COMPANY from "
                        "TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
        lookup_->Prepare();
    }
    std::string NameOf(const TVxFBValue& address)
    {
        lookup_->ParamByName("ADDRESS_ID").SetValue(address);
        lookup_->ExecQuery();
        const std::string name = lookup_->Eof() ? std::string(30, ' ') : SubscriberSortName(*lookup_);
        lookup_->Close();
        return name;
    }

private:
    std::unique_ptr<TVxFBQuery> lookup_;
};

const char* Flag(bool yes) { return yes ? "'T'" : "'F'"; }

}  // namespace

void GatherChurnMemos(std::uint8_t& result)
{
    // The report reads each memo back from ridsMemos by its MEMO_ID.
    TVxFBDataSet& memos = GatherList().DataSet("ridsMemos");
    memos.Close();
    // Flag puts each answer in as a literal, so a "no" turns its branch into 'F' = 'T' and drops
    // it. With answer 3 yes and answer 4 no, delivery type 2 alone remains; with both no, no memo
    // is selected.
    memos.SelectSQL =
        std::string("Select * From TBL_Memo Where (Memo_type = 1) and       (Memo_date >= :FIRST_DATE) and ") +
        "      (Memo_date <= :LAST_DATE) and       (Status = 'S') and       (Record_part < 10) and       (((" +
        Flag(AnswerYes(3)) + " = 'T') and (DELIVERY_TYPE_ID = 2) ) or        ((" + Flag(AnswerYes(4)) +
        " = 'T') and (DELIVERY_TYPE_ID <> 2) )       ) ";
    BindDate(memos, "FIRST_DATE", AnswerDate(0));
    BindDate(memos, "LAST_DATE", AnswerDate(1));

    TSortKeyWriter::EmptySortTable();
    TSortKeyWriter writer;
    TMemoNames names;
    int count = 0;
    for (memos.Open(); !memos.Eof(); memos.Next()) {
        if (++count % 25 == 0)
            AddGatherProgress("Memo Records " + std::to_string(count));
        TSortKeyWriter::TRow row;
        row.SortId = count;
        row.RecordType = 0;
        // The select keeps RECORD_PART below 10, so parts 0 to 9 take one digit and sort as text
        // in number order: part 2 gives "2 " and the name.
        row.Key = std::to_string(memos.FieldByName("RECORD_PART").AsInteger()) + " " +
                  names.NameOf(memos.FieldByName("ADDRESS_ID").Value());
        row.Ids = {{"MEMO_REC_ID", memos.FieldByName("MEMO_ID").Value()},
                   {"AGENT_REC_ID", memos.FieldByName("ADDRESS_ID").Value()}};
        writer.Write(row);
    }
    writer.Flush();
    memos.Close();

    // The select text is set whatever the result; a cancelled or empty run just leaves it
    // unopened.
    TVxFBQuery& sorted = SetSelectText("ibq_RFile1", {"Select * From TBL_SORT Order by Sort_Key "});
    if (result != kGatherCancelled && result != kGatherNothing)
        OpenAndCheckRecords(result, sorted);
}
