// The option sections of a sort input: destination overrides, the postal
// exception tables, the entry offices and mail entry points, and the frame
// of the whole writer (see TPostalSortThread.h).
#include "closeissue/sortinput/TPostalSortThread.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "closeissue/sortinput/SortInputText.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/core/VxPostalSort.h"

#include <cmath>
#include <cstdio>

using namespace sortinput;

namespace {

const std::string kPer = "List.PostalSort.Periodical.";
const std::string kStd = "List.PostalSort.Standard.";

bool IsOneOf(char c, const char* set)
{
    for (; *set; ++set)
        if (c == *set) return true;
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The items of a comma list, each trimmed, up to the first empty one.
std::vector<std::string> CommaItems(const std::string& text)
{
    std::vector<std::string> items;
    for (const std::string& piece : SplitAt(text, ',')) {
        const std::string item = Trim(piece);
        if (item.empty()) break;
        items.push_back(item);
    }
    return items;
}

// A Periodicals sack-order datum: an entry level letter or digit, a digit
// or scheme letter in the sixth place, digits elsewhere.
bool PeriodicalSackOrderDatum(const std::string& d)
{
    for (std::size_t i = 0; i < d.size(); ++i) {
        const char c = d[i];
        if (i == 0 ? !(c == ' ' || IsDigit(c) || IsOneOf(c, "AMOS")) : i == 5 ? !(IsDigit(c) || IsOneOf(c, "BCGHR")) : !IsDigit(c))
            return false;
    }
    return true;
}

bool MarketingSackOrderDatum(const std::string& d)
{
    for (const char c : d)
        if (!(c == ' ' || IsDigit(c) || IsOneOf(c, "ABCGHR"))) return false;
    return true;
}

// Foreign mail's sack order: the editor stores "FORGN", older lists "FRGN".
bool NamedSackOrderDatum(const std::string& d) { return d == "OTHER" || d == "FRGN" || d == "FORGN" || d == "*"; }

std::string PieceWeight(const TVxFBField& f)
{
    if (f.IsNull()) return "0.0000";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.4f", f.AsDouble());
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text.size() < 6) text.append(6 - text.size(), '0');
    return text;
}

}  // namespace

// ---------------------------------------------------------------- rows


static std::vector<TPostalExceptionRow> ReadExceptionRows(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    std::vector<TPostalExceptionRow> rows;
    TVxFBQuery q(db, tr);
    q.SetSQL("Select DATUM, DATUM2, POSTAL_EXCEPTION_ID, MAIL_ENTRY_ID From TBL_POSTAL_EXCEPTION_DATA "
             "Order by POSTAL_EXCEPTION_DATA_ID");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TPostalExceptionRow r;
        r.hasDatum = !q.Fields(0).IsNull();
        if (r.hasDatum) r.datum = q.Fields(0).AsString();
        r.hasOrder = !q.Fields(1).IsNull();
        if (r.hasOrder) r.order = q.Fields(1).AsInt64();
        r.table = q.Fields(2).IsNull() ? 0 : q.Fields(2).AsInteger();
        r.hasEntry = !q.Fields(3).IsNull();
        if (r.hasEntry) r.entry = q.Fields(3).AsInteger();
        rows.push_back(r);
    }
    return rows;
}

// The rows of one exception table that have a datum.
std::vector<TPostalExceptionRow> TPostalSortThread::TableRows(int table) const
{
    std::vector<TPostalExceptionRow> rows;
    for (const TPostalExceptionRow& r : exceptionRows_)
        if (r.table == table && r.hasDatum) rows.push_back(r);
    return rows;
}

void TPostalSortThread::Refused(int table, const std::string& datum)
{
    Warn("Postal exception table " + std::to_string(table) + ": the entry \"" + datum +
         "\" is not a valid entry of the table and was left out of the sort.");
}

// ---------------------------------------------------------------- sections

void TPostalSortThread::BuildEntryOfficeGroup()
{
    entryGroup_.clear();
    const std::string poe = Keys.S("List.PostalSort.POE.ZIP");
    std::int32_t cursor = 0, group = 0;
    for (std::string zip = engine_->FindNextZipInGroup(poe.c_str(), cursor, group); !zip.empty();
         zip = engine_->FindNextZipInGroup(poe.c_str(), cursor, group)) {
        zip = ZeroLeft(zip, 5);
        if (zip != poe) entryGroup_.push_back(zip);
    }
}

void TPostalSortThread::WriteEntryOfficeGroup(const std::string& prefix, const std::string& suffix)
{
    for (const std::string& zip : entryGroup_) Option(prefix + Pad(zip, prefix.empty() ? zip.size() : 5) + suffix);
}

void TPostalSortThread::WriteOverrides(const std::string& key, const char* containerClass, bool& cleared)
{
    std::string text = Keys.S(key);
    if (text.empty()) return;
    if (!cleared) {
        engine_->ClearTableOverrides();
        cleared = true;
    }
    if (text.back() != ';') text += ';';
    for (const std::string& entry : SplitAt(text, ';')) {
        if (entry.empty()) break;
        const std::string kind = entry.substr(0, 1);
        const std::vector<std::string> fields = SplitAt(entry.size() > 2 ? entry.substr(2) : std::string(), ',');
        auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
        for (std::size_t i = 3; i < fields.size() && !fields[i].empty(); ++i)
            for (const std::string& zip : ExpandZipItem(fields[i]))
                engine_->AddTableOverride(containerClass, field(0).c_str(), zip.c_str(), field(1).c_str(),
                                          field(2).c_str(), kind.c_str());
    }
}

void TPostalSortThread::WriteExceptionTable(int table)
{
    const std::string poe = Keys.S("List.PostalSort.POE.ZIP");
    for (const TPostalExceptionRow& r : TableRows(table)) {
        if (!DigitsOrBlanks(r.datum.substr(0, 5))) {
            Refused(table, r.datum);
            continue;
        }
        std::string text = r.datum;
        std::string ext = " ";
        if (Trim(text).size() == 6) {
            ext = text.substr(5, 1);
            text = "D" + text.substr(0, 5);
        }
        if (Trim(text).size() == 5) text = "D" + text;
        if (Trim(text).size() == 3) text = "3" + text;
        const std::string line = Pad(text, 6) + " " + ext;
        Option(line);
        if (table == 1 && line.substr(1, 5) == poe) WriteEntryOfficeGroup("D", "  ");
    }
}

void TPostalSortThread::WriteSackExceptions()
{
    for (const std::string& item : CommaItems(Keys.S(kPer + "Sack.Exceptions"))) Option(Pad(item, 6) + "  ");
}

void TPostalSortThread::WriteItemsSection(const std::string& header, const std::string& key)
{
    if (Keys.S(key).empty()) return;
    Option(header);
    for (const std::string& item : CommaItems(Keys.S(key))) Option(item);
}

void TPostalSortThread::WriteB001(int table, bool newspaperRun)
{
    const bool checkSampling = newspaperRun && Keys.B("List.Newspaper.Sampling.NonLabeled.Enabled");
    TVxFBQuery sampled(db_, tr_);
    sampled.SetSQL("select first 1 ZIP_5 from TBL_SMART_SAMPLING TBL where TBL.ZIP_5 = :ZIP_5 AND TBL.CARRT <> '' AND "
                   "TBL.SAMPLING = 'T' AND TBL.LABELED = 'F'");
    for (const TPostalExceptionRow& r : TableRows(table)) {
        if (!DigitsOrBlanks(r.datum)) {
            Refused(table, r.datum);
            continue;
        }
        if (checkSampling) {
            sampled.ParamByName("ZIP_5").SetAsString(r.datum);
            sampled.ExecQuery();
            const bool drop = !sampled.Eof();
            sampled.Close();
            if (drop) continue;
        }
        Option(r.datum);
        b001_.push_back(r.datum);
    }
}

void TPostalSortThread::WriteDigitsTable(int table, bool entryGroupAfterPoe, int exactLength)
{
    const std::string poe = Keys.S("List.PostalSort.POE.ZIP");
    for (const TPostalExceptionRow& r : TableRows(table)) {
        if (!DigitsOrBlanks(r.datum) || (exactLength > 0 && static_cast<int>(r.datum.size()) != exactLength)) {
            Refused(table, r.datum);
            continue;
        }
        Option(r.datum);
        if (entryGroupAfterPoe && r.datum == poe) WriteEntryOfficeGroup("", "");
    }
}

void TPostalSortThread::WriteScfStandard()
{
    std::string text = Keys.S(kStd + "SCFEntryPoints");
    while (text.size() > 2) {
        const std::string taken = text.substr(0, 3);
        text = text.size() < 4 ? std::string() : text.substr(4);
        if (DigitsOrBlanks(taken)) Option(taken);
    }
}

void TPostalSortThread::WriteExtraInCounty()
{
    const std::string text = Keys.S("List.PostalSort.InCountyZIPs");
    if (text.empty()) return;
    Option("[EXTRA INCOUNTY ZIPS]");
    for (const std::string& piece : SplitAt(text, ','))
        if (piece.size() == 5) Option(piece);
}

void TPostalSortThread::WriteSackOrder(int table, bool periodicals)
{
    for (const TPostalExceptionRow& r : TableRows(table)) {
        const bool accepted = NamedSackOrderDatum(r.datum) ||
                              (periodicals ? PeriodicalSackOrderDatum(r.datum) : MarketingSackOrderDatum(r.datum));
        if (!accepted) {
            Refused(table, r.datum);
            continue;
        }
        if (!r.hasOrder) continue;
        Option(Pad(r.datum, 6) + Zeros(r.order, 3) + " " + Zeros(r.hasEntry ? r.entry : 0, 5));
    }
}

// The entry office ZIP of a mail entry point that names its own office.
static std::string OwnEntryOfficeZip(TVxFBQuery& entry, int mailEntryId)
{
    entry.ParamByName("ID").SetAsInteger(mailEntryId);
    entry.ExecQuery();
    std::string zip;
    if (!entry.Eof() && !entry.FieldByName("MAIL_ENTRY_TYPE_ID").IsNull() &&
        entry.FieldByName("MAIL_ENTRY_TYPE_ID").AsInteger() == 1 && entry.FieldByName("USE_DEFAULT_POE").AsString() == "F" &&
        !entry.FieldByName("POE_ZIP").IsNull()) {
        const std::string poe = entry.FieldByName("POE_ZIP").AsString();
        if (!poe.empty() && DigitsOrBlanks(poe)) zip = poe;
    }
    entry.Close();
    return zip;
}

void TPostalSortThread::WriteAdditionalEntries(char option, int sackOrderTable, bool shopperRun)
{
    const bool ddu = option == '2' || option == '3' || option == '9';
    auto writeTable = [this](int table) {
        for (const TPostalExceptionRow& r : TableRows(table)) {
            if (DigitsOrBlanks(r.datum)) Option(r.datum);
            else Refused(table, r.datum);
        }
    };
    if (ddu) writeTable(11);
    if (option == '1' || option == '3') writeTable(10);
    if (ddu) WriteEntryOfficeGroup("", "");
    TVxFBQuery entry(db_, tr_);
    entry.SetSQL("select * from TBL_MAIL_ENTRY where MAIL_ENTRY_ID = :ID");
    TVxFBQuery sublists(db_, tr_);
    sublists.SetSQL(std::string("Select MAIL_ENTRY_ID From TBL_SUBLIST ") +
                    (shopperRun ? "Where SHOPPER_FLAG = 'T' " : "Where ACTIVE_FLAG = 'T' ") + "Order by SUBLIST_ID");
    std::vector<int> entryIds;
    for (sublists.ExecQuery(); !sublists.Eof(); sublists.Next())
        if (!sublists.Fields(0).IsNull()) entryIds.push_back(sublists.Fields(0).AsInteger());
    for (const int id : entryIds) {
        const std::string zip = OwnEntryOfficeZip(entry, id);
        if (!zip.empty()) Option(zip);
    }
    for (const TPostalExceptionRow& r : TableRows(sackOrderTable)) {
        if (!r.hasEntry) continue;
        const std::string zip = OwnEntryOfficeZip(entry, r.entry);
        if (!zip.empty()) Option(zip);
    }
}

void TPostalSortThread::WriteApoeRecords()
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select * from TBL_MAIL_ENTRY order by MAIL_ENTRY_ID");
    const std::string title = Trim(Keys.S(kStd + "PublicationTitle"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        auto text = [&](const char* column, std::size_t width) {
            TVxFBField f = q.FieldByName(column);
            return Pad(f.IsNull() ? std::string() : f.AsString(), width);
        };
        auto number = [&](const char* column, int width) {
            TVxFBField f = q.FieldByName(column);
            return Zeros(f.IsNull() ? 0 : f.AsInt64(), width);
        };
        auto yn = [&](const char* column) {
            TVxFBField f = q.FieldByName(column);
            return YN(!f.IsNull() && f.AsString() == "T");
        };
        TVxFBField type = q.FieldByName("MAIL_ENTRY_TYPE_ID");
        const std::string fields[] = {
            number("MAIL_ENTRY_ID", 6), text("NAME", 30), number("MAILING_FORM_ID", 2), yn("USE_DEFAULT_POE"),
            text("POE_CITY_STATE", 30), text("POE_ZIP", 5), text("POE_PLUS4", 4), yn("USE_DEFAULT_VALUES"),
            PieceWeight(q.FieldByName("PIECE_WEIGHT")), yn("AUTO_SACK_COUNT"), number("SACK_COUNT", 5),
            yn("AUTO_BUNDLE_COUNT"), number("BUNDLE_COUNT", 5), number("TRAY_COUNT", 5), yn("AUTO_PALLET_COUNT"),
            number("PALLET_COUNT", 5), yn("USE_CUSTOM_EDITION"), text("EDITION", 10),
            type.IsNull() ? std::string("0") : std::to_string(type.AsInteger()), text("FACILITY_ADDRESS", 30),
            text("FACILITY_NAME", 30), Pad(title, 30), text("LOCALE_CODE", 6), text("PERMIT", 6), yn("CREATE_FORM_8125"),
            text("FACILITY_NAME_8125", 30), text("FACILITY_ADDRESS_8125", 30), text("CITY_STATE_8125", 30),
            text("ZIP_8125", 5), text("PLUS4_8125", 4), text("LOCALE_CODE_8125", 6), yn("CREATE_POSTAGE_FORM")};
        std::string line;
        for (const std::string& f : fields) line += (line.empty() ? "" : " ") + f;
        Option(line);
    }
}

// ---------------------------------------------------------------- the writer

bool TPostalSortThread::WriteSortInput(char addressSelectOption, bool samplingRoutes, bool periodicals,
                                       bool useSkipTable, bool insertNames, bool newspaperRun)
{
    const bool shopperRun = !newspaperRun;
    inserts::DailyPublication = Keys.S("List.Newspaper.Schedule.Frequency") == "D";
    exceptionRows_ = ReadExceptionRows(db_, tr_);
    b001_.clear();
    sampleList_.clear();
    hasSampleList_ = false;
    count_ = 0;
    BuildEntryOfficeGroup();
    bool cleared = false;
    if (periodicals) {
        WriteExtraInCounty();
        WriteOverrides(kPer + "Pallet.Special", "P", cleared);
        WriteOverrides(kPer + "Pallet.SpecialST", "O", cleared);
        WriteOverrides(kPer + "Sack.Special", "S", cleared);
        Progress("Process Exception table");
        Option("[Exception Table]");
        WriteExceptionTable(1);
        const char o = addressSelectOption;
        if ((Keys.B(kPer + "DDU.KeepTogether") || !Keys.B(kPer + "DDU.UseContainers")) && (o == '2' || o == '3' || o == '9')) {
            const std::string poe = Keys.S("List.PostalSort.POE.ZIP");
            for (const TPostalExceptionRow& r : TableRows(11)) {
                if (!DigitsOrBlanks(r.datum)) continue;
                const std::string line = Pad("D" + r.datum, 6) + "  ";
                Option(line);
                if (line.substr(1, 5) == poe) WriteEntryOfficeGroup("D", "  ");
            }
        }
        WriteSackExceptions();
        Progress("Process Pallet Exception table");
        WriteItemsSection("[Pallet Exceptions]", kPer + "Pallet.Exceptions");
        Progress("Process B001 Exception table");
        Option("[B001 Exceptions]");
        WriteB001(12, newspaperRun);
        Progress("Process ST Pallet Exception table");
        WriteItemsSection("[ST Pallet Exceptions]", kPer + "Pallet.STExceptions");
        Progress("Process Comingle table");
        Option("[Comingle Table]");
        WriteDigitsTable(3, false, 0);
        Progress("Processs Smart Sampling table");
        Option("[Sample/Bundle Routes]");
        WriteSampleRoutes(samplingRoutes, newspaperRun);
        Progress("Process SCF table");
        Option("[SCF Zips]");
        WriteDigitsTable(8, false, 3);
        Progress("Process Sack Order table");
        Option("[Sack Order Table]");
        WriteSackOrder(4, true);
        Progress("Process Skip Sack Label table");
        Option("[Skip Sack label table]");
        if (useSkipTable) WriteDigitsTable(6, true, 0);
    } else {
        WriteOverrides(kStd + "Pallet.Special", "P", cleared);
        Progress("Process Exception table");
        Option("[Exception Table]");
        WriteExceptionTable(2);
        Progress("Process B001 Exception table");
        Option("[B001 Exceptions]");
        WriteB001(13, newspaperRun);
        Progress("Process Bundle table");
        Option("[Sample/Bundle Routes]");
        WriteSampleRoutes(samplingRoutes, newspaperRun);
        Progress("Process SCF table");
        Option("[SCF Zips Standard]");
        WriteScfStandard();
        Progress("Process Sack Order table");
        Option("[Sack Order Table]");
        WriteSackOrder(5, false);
        Progress("Process Skip Sack Label table");
        Option("[Skip Sack label table]");
        if (useSkipTable) WriteDigitsTable(7, false, 0);
    }
    Progress("Process Additional DDU zips");
    Option("[Additional Post Office of Entries]");
    WriteAdditionalEntries(addressSelectOption, periodicals ? 4 : 5, shopperRun);
    Progress("Process Postal Saturation table");
    Option("[Postal Saturation Table]");
    WriteSaturation(newspaperRun);
    Progress("Process Additional DDU zips");
    Option("[APOE Records]");
    WriteApoeRecords();
    RunListPasses(addressSelectOption, shopperRun, insertNames, newspaperRun);
    WriteAddressRecords(addressSelectOption, periodicals, shopperRun);
    return count_ > 1;
}
