// The income transaction conversion: the earned and unearned income booked in
// qpictr<code>.dat, one TBL_INCOME_TRANSACTION row per transaction of a
// converted subscriber, dated the first day of its month.
#include "import/driver/TQP2Import.h"

#include "foundation/text/VxDateTime.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/seams/VxStatusProgress.h"

#include <cmath>
#include <filesystem>

namespace {

// Income amounts keep four decimals and no upper limit of their own; a value
// the column cannot hold (or not a number) becomes 0.
Currency IncomeAmount(const TQP2Record& r, std::size_t offset)
{
    const double value = ReadDouble(r, offset);
    // The bound also keeps the rounding in range: below 1e14, a value scaled to four decimals
    // stays under 1e18, which a 64-bit integer holds. 12.34567 becomes 12.3457.
    if (!std::isfinite(value) || std::fabs(value) >= 1e14) return Currency();
    return Currency::FromRaw(std::llround(value * Currency::Scale));
}

// Ties the byte offset of a double in the record to the column that receives it.
struct TIncomeAmount {
    std::size_t offset;
    const char* column;
};

// The offsets are not evenly spaced: each double takes 8 bytes, but UNEARNED ends at 20 and EARNED
// starts at 24. Bytes between entries are not read.
constexpr TIncomeAmount kAmounts[] = {
    {12, "UNEARNED"},     {24, "EARNED"},        {36, "VACATION_PACK"},   {44, "NIE_AMOUNT"}, {52, "PAY_TM"},
    {68, "UNEARNEDNM"},   {81, "SERVICE_USED"},  {89, "SERVICE_BALANCE"}, {97, "REFUND"},     {105, "DAILY_RATE"},
};

}  // namespace

// Tests run from cheap to costly before a row is appended: the leading field, the cut-off date,
// the address mark, then the month. AddressMap must already hold the marks of the converted
// addresses, and State.GeneralInfoRecord must be loaded.
void TQP2Import::ConvertIncomeTransactions()
{
    // With the switch byte at 0 the step leaves no trace, neither a progress line nor a log line.
    if (ReadByte(State.GeneralInfoRecord, qp2::kIncomeSwitchOffset) == 0) return;
    ImportStatusDialog->AddProgress("Doing Income Tran File");
    const std::string fileName = qp2::FileName(State.ImportDataFolder, "ictr", State.ImportListCode);
    if (!std::filesystem::exists(fileName)) return;
    TQP2RecordFile file(fileName, qp2::kIncomeTranSize);
    TQP2Record record;
    // The first record is passed over; a file without one is logged as missing.
    if (!file.ReadNext(record)) {
        ConversionLog.WriteLine("No Income tran file.");
        return;
    }

    std::int64_t read = 0, posted = 0;
    struct TCountLine {
        TQP2Import& import;
        std::int64_t& posted;
        ~TCountLine() { import.ConversionLog.WriteLine("Income tran records: " + std::to_string(posted)); }
    } countLine {*this, posted};

    TImportDataSet& ds = dmImport().DataSet("idsIncomeTran");
    while (!CancelRequested() && file.ReadNext(record)) {
        CountLine("Income Tran File count: ", ++read);
        if (ReadInt32(record, 0) != 0) continue;
        const std::int32_t packed = ReadInt32(record, 8);
        // The date itself is refused when it equals the cut-off; only later ones pass. The skip is
        // silent.
        if (packed <= kQP2CutOffDate) continue;
        const std::int32_t address = ReadInt32(record, 4);
        if (!State.AddressMap.IsMarked(address)) {
            ConversionLog.WriteLine("Adress no: " + std::to_string(address) +
                                    "    This record dropped because there is no master address record: ");
            continue;
        }

        // Bits 0 to 4 hold the day, 5 to 8 the month, and the year starts at bit 9. For 15 March
        // 2005 the packed value is 1026671, which gives month 3 and year 2005, so the row is dated
        // 3/01/2005. Four bits can also yield 0 or 13 to 15, hence the range test.
        const int month = (packed >> 5) & 15;
        const int year = packed >> 9;
        // A month outside 1 to 12 has no first day: the record cannot be dated.
        const TDateTime date =
            month >= 1 && month <= 12 ? StrToDateLenient(std::to_string(month) + "/01/" + std::to_string(year)) : 0;
        // 0 stands for no date, both for a bad month and for a text that converts to 0.
        if (date == 0) {
            SkipRecord("Address No: " + std::to_string(address) + "    Income File Date Error: " +
                       std::to_string(month) + "/" + std::to_string(packed & 31) + "/" + std::to_string(year));
            continue;
        }
        ds.Append();
        ds.SetInteger("ADDRESS_ID", address);
        ds.SetDate("TRANSACTION_DATE", date);
        // An amount that cannot be stored becomes 0 through IncomeAmount; it does not drop the
        // record.
        for (const TIncomeAmount& amount : kAmounts) ds.SetCurrency(amount.column, IncomeAmount(record, amount.offset));
        ds.SetString("NOTES", ReadShortString(record, 113, 10));
        ds.SetFlag("FROM_OLD_REC", ReadByte(record, 124) != 0);
        ds.Post();
        ++posted;
    }
}
