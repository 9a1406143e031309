// The rate conversion: the twenty rates of the general information record
// into TBL_RATE (capped terms) and the promotional rates of qpport<code>.dat
// into TBL_PROMO_RATE (terms as they are). Each rate keeps its number.
#include "import/driver/TQP2Import.h"

#include "import/converters/ImportFieldRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kDayColumns[] = {"DAY_MON", "DAY_TUE", "DAY_WED", "DAY_THU", "DAY_FRI", "DAY_SAT", "DAY_SUN"};
// These caps apply to the base rates only; SetTerm leaves promotional terms as they were read.
constexpr int kLargestLength = 48;
const Currency kLargestRate = Currency::FromInt(500);
const Currency kLargestTax = Currency::FromInt(50);
constexpr double kPromoRateLimit = 999.99;

struct TTerm {
    std::string name;
    int length = 0;
    double rate = 0;
    double tax = 0;
};

// Slots count from 0 here and in the term methods, while the TERM_ columns count from 1.
std::size_t TermOffset(int slot) { return qp2::kRateTermOffset + qp2::kRateTermSize * static_cast<std::size_t>(slot); }

TTerm ReadTerm(const TQP2Record& entry, int slot)
{
    const std::size_t at = TermOffset(slot);
    return {ReadShortString(entry, at, qp2::kTermNameMax), ReadUInt16(entry, at + qp2::kTermLengthOffset),
            ReadDouble(entry, at + qp2::kTermRateOffset), ReadReal48(entry, at + qp2::kTermTaxOffset)};
}

// Terms with a rate above zero move up, in their order, into the lowest slots.
void PackTerms(TQP2Record& entry)
{
    // d is the next slot to fill and never passes j. With rates 0, 12.50, 0 and 20, the second
    // term moves to slot 0 and the fourth to slot 1, overwriting what was there.
    int d = 0;
    for (int j = 0; j < 4; ++j) {
        if (!(ReadDouble(entry, TermOffset(j) + qp2::kTermRateOffset) > 0)) continue;
        if (j > d) {
            entry.replace(TermOffset(d), qp2::kRateTermSize, entry, TermOffset(j), qp2::kRateTermSize);
            // The old slot is zeroed, or the moved term would be stored twice.
            entry.replace(TermOffset(j), qp2::kRateTermSize, qp2::kRateTermSize, '\0');
        }
        ++d;
    }
}

bool IsEmptyTerm(const TTerm& t) { return t.name.empty() && t.length == 0 && t.rate == 0 && t.tax == 0; }

// Slots 2 to 4 of a base rate also leave out a term of length 999 or more.
bool IsEmptyBaseTerm(const TTerm& t, int slot)
{
    // In the later slots a length of 999 or more counts as no length, but only if name, rate and
    // tax are empty too. The first slot gets the plain test.
    if (slot == 0) return IsEmptyTerm(t);
    return t.name.empty() && (t.length == 0 || t.length >= 999) && t.rate == 0 && t.tax == 0;
}

// Opens a new row and leaves it open, so that the caller can add the terms and then call Post. A
// day is on for any byte other than zero.
void SetRateHeader(TImportDataSet& ds, int n, const TQP2Record& entry)
{
    ds.Append();
    ds.SetInteger("RATE_ID", n);
    ds.SetString("RATE_NAME", ReadShortString(entry, 0, qp2::kRateNameMax));
    for (std::size_t d = 0; d < 7; ++d) ds.SetFlag(kDayColumns[d], ReadByte(entry, qp2::kRateDaysOffset + d) != 0);
}

void SetTerm(TImportDataSet& ds, int slot, const TTerm& t, bool capped)
{
    const std::string k = std::to_string(slot + 1);
    Currency rate = QP2AmountOf(t.rate), tax = QP2AmountOf(t.tax);
    int length = t.length;
    // The caps only lower values: a length of 60 becomes 48 and a rate of 612 becomes 500, while
    // smaller values pass unchanged.
    if (capped) {
        length = std::min(length, kLargestLength);
        rate = std::min(rate, kLargestRate);
        tax = std::min(tax, kLargestTax);
    }
    ds.SetString("TERM_NAME_" + k, t.name);
    ds.SetInteger("TERM_LENGTH_" + k, length);
    ds.SetCurrency("TERM_RATE_" + k, rate);
    ds.SetCurrency("TERM_TAX_" + k, tax);
}

// Returns a copy of entry n, counted from 1, so PackTerms can rearrange it without touching the
// record.
TQP2Record RateEntry(const TQP2Record& record, std::size_t tableOffset, int n)
{
    return record.substr(tableOffset + static_cast<std::size_t>(n - 1) * qp2::kRateEntrySize, qp2::kRateEntrySize);
}

}  // namespace

void TQP2Import::ConvertRates()
{
    ImportStatusDialog->AddProgress("Doing Rate File");
    TImportDataSet& rates = dmImport().DataSet("idsRates");
    // The loop below only appends, under the fixed numbers of the rates, so the old rows have to
    // go first.
    rates.DeleteAll();
    const TQP2Record general = TQP2RecordFile::ReadFirstRecord(
        qp2::FileName(State.ImportDataFolder, "gifl", State.ImportListCode), qp2::kGeneralInfoSize);

    int count = 0;
    for (int n = 1; n <= qp2::kRateEntries; ++n) {
        if (CancelRequested()) break;
        TQP2Record entry = RateEntry(general, qp2::kRateTableOffset, n);
        // An entry without a name is an unused slot; its number is left out and later rates are
        // not renumbered.
        if (ReadShortString(entry, 0, qp2::kRateNameMax).empty()) continue;
        SetRateHeader(rates, n, entry);
        // Packing must come before the terms are read, since the slot decides both the column and
        // which emptiness test applies.
        PackTerms(entry);
        for (int slot = 0; slot < 4; ++slot) {
            const TTerm term = ReadTerm(entry, slot);
            if (!IsEmptyBaseTerm(term, slot)) SetTerm(rates, slot, term, true);
        }
        rates.Post();
        ++count;
    }
    // This commit is reached after a cancel too, so the rates converted up to then are kept; the
    // check below then skips the promotional rates.
    dmImport().ibtImport.CommitRetaining();
    ConversionLog.WriteLine("Done with Rate Table    Count: " + std::to_string(count));
    ConversionLog.WriteLine();
    if (Cancelled()) return;

    const std::string promoFile = qp2::FileName(State.ImportDataFolder, "port", State.ImportListCode);
    if (!std::filesystem::exists(promoFile)) return;
    const TQP2Record promo = TQP2RecordFile::ReadFirstRecord(promoFile, qp2::kPromoRateFileSize);
    TImportDataSet& promoRates = dmImport().DataSet("idsPromoRates");
    promoRates.Open(dmList->dbcList, dmImport().ibtImport);
    // Promotional rates start at entry 2; the first entry of the file is not imported.
    for (int n = 2; n <= qp2::kRateEntries; ++n) {
        TQP2Record entry = RateEntry(promo, 0, n);
        if (ReadShortString(entry, 0, qp2::kRateNameMax).empty()) continue;
        bool priced = false;
        for (int slot = 0; slot < 4; ++slot) {
            const double rate = ReadTerm(entry, slot).rate;
            // One term with a rate other than zero and below 999.99 is enough to keep the whole
            // entry. Rates of 999.99 and 8.50 keep it, and both terms are then stored; 999.99
            // alone does not.
            priced = priced || (rate != 0 && rate < kPromoRateLimit);
        }
        if (!priced) continue;
        SetRateHeader(promoRates, n, entry);
        PackTerms(entry);
        for (int slot = 0; slot < 4; ++slot) {
            const TTerm term = ReadTerm(entry, slot);
            // The plain test is used for all four slots, so a term with nothing but a length of
            // 999 is stored here, though a base rate would drop it from slots 2 to 4.
            if (!IsEmptyTerm(term)) SetTerm(promoRates, slot, term, false);
        }
        promoRates.Post();
    }
    dmImport().ibtImport.CommitRetaining();
    promoRates.Close();
}
