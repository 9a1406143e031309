// The presort engine object: creation, feeding, the sort run and the
// forwards to the postal tables.
#include "presort/core/VxPostalSort.h"

#include <exception>
#include <iterator>

#include "base/VxException.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSectionList.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

// Runs the engine from construction to the end of a sort: the working objects hang on one context,
// the feeding methods file lines and records into it, and Sort prepares the options and addresses,
// builds the sort table and calls the steps it was handed. The feeding calls and Sort turn
// exceptions into -1 and a coded text in resultBuffer_. A successful feeding call leaves an
// earlier text in place; Sort empties it at its start. A table load failure is found at
// construction and checked again by each Sort.
const char* const VersionTexts[21] = {
    "VXE 1.1.1.H.2006.05.01", "VXE 1.4.8.P.2014.09.07", "VXE 1.4.8.P.2015.05.01", "VXE 1.4.8.P.2015.06.07",
    "VXE 1.4.9.Q.2016.04.10", "VXE 1.4.A.R.2017.01.22", "VXE 1.4.B.R.2018.01.21", "VXE 1.4.B.R.2019.01.28",
    "VXE 1.4.B.S.2020.01.26", "VXE 1.4.B.S.2021.01.24", "VXE 1.4.B.S.2021.08.29", "VXE 1.4.B.S.2022.01.09",
    "VXE 1.4.B.S.2022.07.10", "VXE 1.4.B.S.2023.01.22", "VXE 1.4.B.S.2023.07.09", "VXE 1.4.B.S.2024.01.21",
    "VXE 1.4.B.S.2024.07.14", "VXE 1.4.B.S.2025.01.19", "VXE 1.4.B.S.2025.07.13", "VXE 1.4.B.S.2026.01.18",
    "VXE 1.4.B.S.2026.07.12",
};

struct PriceVersionRow {
    int Year, Month, Day;  // a mailing date strictly after this date selects the row
    std::uint8_t Version;
};

// Rows must stay in ascending date order: PriceVersionForMailingDate keeps the last row that
// matches, and LatestPriceVersion reads the last row.
const PriceVersionRow PriceVersionRows[] = {
    {2023, 1, 21, 30}, {2023, 7, 8, 31},  {2024, 1, 20, 32}, {2024, 7, 13, 33},
    {2025, 1, 18, 34}, {2025, 7, 12, 35}, {2026, 1, 17, 36}, {2026, 7, 11, 37},
};

const std::size_t ResultCapacity = 2003;

}  // namespace

// The objects get the whole context and can reach one another through it. InitVersions reads a
// table date and calls the rules, so it has to follow the creation of both. A failed table load
// does not stop construction; TablesReady only records it.
TVxPostalSort::TVxPostalSort(const std::string& dataFolder) : ctx_(std::make_unique<TVxPresortContext>()) {
    ctx_->PostalTables = std::make_unique<TVxPostalTables>(dataFolder);
    ctx_->AddressList = std::make_unique<TVxAddressList>(*ctx_);
    ctx_->OptionsList = std::make_unique<TVxPostalSortOptionsList>(*ctx_);
    ctx_->OptionsList->ResetState();
    ctx_->SortRules = std::make_unique<TVxPostalSortRules>(*ctx_);
    ctx_->SortRules->SetDefaults();
    ctx_->PSCommon = std::make_unique<TVxPSCommonDataAndRoutines>(*ctx_);
    ctx_->PSCommon->Init();
    ctx_->SortTable = std::make_unique<TVxPostalSortTable>(*ctx_);
    ctx_->SectionList = std::make_unique<TVxPostalSectionList>();
    InitVersions();
    TablesReady();
}

TVxPostalSort::~TVxPostalSort() = default;

void TVxPostalSort::InitVersions() {
    FirstEngineVersion = VersionTexts[0];
    // Shifted by one, because entry 0 went to FirstEngineVersion. The newest text therefore stands
    // twice, in EngineVersions[19] and in EngineVersion.
    for (int i = 0; i < 20; ++i) EngineVersions[i] = VersionTexts[i + 1];
    EngineVersion = VersionTexts[20];
    const std::string date = GetTablesVersion().substr(0, 10);
    // Turns month/day/year into year, month, day: a table date of "01/18/2026" gives
    // "ZAP-ZC20260118".
    TablesStamp = "ZAP-ZC" + std::string(vxrt::Copy(date, 7, 4)) + std::string(vxrt::Copy(date, 1, 2)) +
                  std::string(vxrt::Copy(date, 4, 2));
    PriceVersion = 1;
    StatsIncompatible = 0;
    ReportSwitches[0] = ReportSwitches[1] = ReportSwitches[2] = true;
    ctx_->SortRules->SetRunSwitches();
}

// Starts at 16, the version for dates no row covers, and lets each later row replace it. The
// comparison is strict and ignores the time of day: January 20, 2024 still gives 31, January 21
// gives 32.
std::uint8_t TVxPostalSort::PriceVersionForMailingDate(TDateTime mailingDate) {
    std::uint8_t version = 16;
    for (const PriceVersionRow& row : PriceVersionRows)
        if (DateOf(mailingDate) > EncodeDate(row.Year, row.Month, row.Day)) version = row.Version;
    return version;
}

std::uint8_t TVxPostalSort::LatestPriceVersion() { return std::end(PriceVersionRows)[-1].Version; }

void TVxPostalSort::SetResult(const std::string& text) { resultBuffer_ = text.substr(0, ResultCapacity); }

// The tables' load failure, kept as the engine's result.
bool TVxPostalSort::TablesReady() {
    const TVxTablesLoadStatus& status = ctx_->PostalTables->LoadStatus();
    if (status.Ok()) return true;
    // The numeric load result comes first, so it takes the place of the code in the result text.
    SetResult(std::to_string(static_cast<int>(status.Result)) + " " + status.Message);
    return false;
}

// A null line counts as an empty one, which the options list ignores, so the call returns 1 and
// files nothing.
int TVxPostalSort::AddOptionLine(const char* line) {
    try {
        ctx_->OptionsList->AddLine(line ? line : "");
        return 1;
    } catch (const std::exception& e) {
        SetResult(std::string("201 ") + e.what());
        return -1;
    }
}

int TVxPostalSort::AddAddressLine(const char* line) {
    try {
        ctx_->AddressList->ParseRecord(line ? line : "");
        return 1;
    } catch (const std::exception& e) {
        SetResult(std::string("202 ") + e.what());
        return -1;
    }
}

// Files a copy, so the caller keeps its own record. The list number is set before filing because
// option records filed afterwards take theirs from the current sorting flags.
int TVxPostalSort::SetSortingFlagsRecord(const TVxSortFlags& record, std::int32_t listNumber) {
    try {
        auto flags = std::make_unique<TVxSortFlags>(record);
        flags->ListNumber = listNumber;
        ctx_->OptionsList->AddSortingFlags(std::move(flags));
        return 1;
    } catch (const std::exception& e) {
        SetResult(std::string("201 ") + e.what());
        return -1;
    }
}

// Needs sorting flags filed before it; without them the options list raises and the call ends as
// "201".
int TVxPostalSort::AddListRecord(const TVxAdditionalPOs& record) {
    try {
        ctx_->OptionsList->AddAdditionalPO(std::make_unique<TVxAdditionalPOs>(record));
        return 1;
    } catch (const std::exception& e) {
        SetResult(std::string("201 ") + e.what());
        return -1;
    }
}

int TVxPostalSort::AddEntryOfficeRecord(const TVxEXTRAICZIPS& record) {
    try {
        ctx_->OptionsList->AddExtraInCountyZip(std::make_unique<TVxEXTRAICZIPS>(record));
        return 1;
    } catch (const std::exception& e) {
        SetResult(std::string("201 ") + e.what());
        return -1;
    }
}

void TVxPostalSort::SetRulesFlag() { ctx_->SortRules->SackTagOutput = true; }
void TVxPostalSort::ClearRulesFlag() { ctx_->SortRules->SackTagOutput = false; }

void TVxPostalSort::SetSortProgressCallback(TVxSortProgressProc proc, void* context) {
    ctx_->PSCommon->SetSortProgressCallback(proc, context);
}

// Foreign pieces form a list of their own: list and sub-list 32767.
void TVxPostalSort::AddForeignInsertName() {
    TVxPostalSortOptionsList& options = *ctx_->OptionsList;
    auto foreign = std::make_unique<TVxInsertName>();
    foreign->ListNumber = 32767;
    foreign->RecordType = otInsertName;
    foreign->IsInsertLine = false;
    foreign->InsertName = "Foreign Address";
    foreign->SubListNumber = 32767;
    foreign->InsertNumber = 0;
    foreign->EntryRecordNumber = 0;
    options.Append(std::move(foreign));
    // Append marked the list as unprepared, so this brings the new record into the sorted and
    // indexed list before the steps look for it.
    options.PrepareIfNeeded();
    // The test compares text, where digits sort below letters: "90210" stays with its list, while
    // "ZZZZZ" moves to list 32767.
    for (TVxAddress& a : ctx_->AddressList->Items)
        if (a.Zip > "ZZZZA") a.SubListNumber = a.ListNumber = 32767;
}

// Checks what can be refused cheaply first, then runs inside one try block, so a step can stop the
// sort by raising. PrepareAddresses can also fail it by leaving an ErrorText, which becomes the
// result as it stands.
int TVxPostalSort::Sort(const TVxSortSteps& steps) {
    resultBuffer_.clear();
    ctx_->PSCommon->ErrorText.clear();
    if (!TablesReady()) return -1;
    TVxAddressList& addresses = *ctx_->AddressList;
    TVxPostalSortOptionsList& options = *ctx_->OptionsList;
    TVxPostalSortRules& rules = *ctx_->SortRules;
    if (addresses.Count() == 0) {
        SetResult("001 Less than 2 addresses to sort");
        return -1;
    }
    // Records filed since the last preparation (a further list's sections,
    // lines that came after the first address) must be indexed.
    options.PrepareIfNeeded();
    const TVxSortFlags* flags = options.CurrentSortFlags();
    if (!flags) {
        SetResult("201 No [Sorting Flags] record was given");
        return -1;
    }
    if (flags->MaxPiecesPerPackage > 99999) {
        SetResult("002 Bundle has more than 99,999 pieces in it");
        return -1;
    }
    bool ok = true;
    try {
        if (addresses.HasForeign) AddForeignInsertName();
        // The rules get the caller's settings before PrepareAddresses, so preparation and the
        // later steps work with the values of this run.
        rules.PriceVersion = PriceVersion;
        rules.PreSorted = PreSorted;
        ctx_->PSCommon->StepText.clear();
        StatsIncompatible = 0;
        rules.ReloadedFromStats = false;
        addresses.PrepareAddresses();
        if (!ctx_->PSCommon->ErrorText.empty()) {
            SetResult(ctx_->PSCommon->ErrorText);
            ok = false;
        }
        if (ok) {
            rules.LabelGroupsFromSort = rules.BarcodesFromSort = true;
            rules.SequenceSplitFromSort = rules.CountySplitFromSort = true;
            // Emptied first, so that a second Sort on the same engine does not add to the records
            // of the first.
            ctx_->SortTable->Records.clear();
            ctx_->SortTable->BuildSortTable();
        }
        // Presorted input takes the single Presorted step in place of packages, containers and
        // container ids; Finish follows either way when nothing has failed.
        if (!options.CurrentSortFlags()->PresortedInput) {
            if (ok) {
                steps.Packages(*ctx_);
                steps.Containers(*ctx_);
            }
            steps.ContainerIds(*ctx_);
        } else if (ok) {
            steps.Presorted(*ctx_);
        }
        if (ok) steps.Finish(*ctx_);
    } catch (const EVxSortFailure& e) {
        // This text already carries its code. The handler must stay ahead of the general one,
        // which would put "301 " in front of it.
        SetResult(e.what());
        ok = false;
    } catch (const std::exception& e) {
        SetResult(std::string("301 ") + e.what());
        ok = false;
    }
    if (!ok) return -1;
    // Reached only on success; a failed sort leaves FullService as it was.
    FullService = options.CurrentSortFlags()->FullService;
    return 1;
}

void TVxPostalSort::NumberPrintOrder(const TVxSortSteps& steps) { steps.ContainerIds(*ctx_); }

std::string TVxPostalSort::GetTablesVersionText() const { return ctx_->PostalTables->VersionText(); }
std::string TVxPostalSort::GetModelTablesDate() const { return ctx_->PostalTables->LabelingListDate(); }
std::string TVxPostalSort::GetCityStateDate() const { return ctx_->PostalTables->CityStateDate(); }
std::string TVxPostalSort::GetDelStatDate() const { return ctx_->PostalTables->CityStateDate(); }
std::string TVxPostalSort::GetTablesVersion() const { return ctx_->PostalTables->ZoneTableDate(); }

// One lookup yields both counts, and `second` picks the one to return. FindSaturationRoute reads
// the same pair as residential and total. A failed lookup also gives 0, so only the "203" text
// tells it from a true zero.
std::int32_t TVxPostalSort::GetDelStatLine(const char* key, bool second) {
    try {
        std::int32_t secondCount = 0;
        const std::int32_t first = ctx_->PostalTables->GetDeliveryCounts(vxrt::Copy(key ? key : "", 1, 10), secondCount);
        return second ? secondCount : first;
    } catch (const std::exception& e) {
        SetResult(std::string("203 ") + e.what());
        return 0;
    }
}

void TVxPostalSort::GetCityForZip(const char* zip, std::string& city) {
    try {
        ctx_->PostalTables->GetText32ByIndexOut(zip ? zip : "", city);
    } catch (const std::exception& e) {
        // Cleared so that a failed lookup cannot leave the caller with the city of an earlier
        // call.
        city.clear();
        SetResult(std::string("203 ") + e.what());
    }
}

std::string TVxPostalSort::GetTableEntryByNumber(const char* zip) const {
    return ctx_->PostalTables->GetText6ByNumber(zip ? zip : "");
}

std::string TVxPostalSort::FindNextZipInGroup(const char* zip, std::int32_t& cursor, std::int32_t& group) {
    try {
        return ctx_->PostalTables->NextZipInGroup(zip ? zip : "", cursor, group);
    } catch (const std::exception& e) {
        SetResult(std::string("203 ") + e.what());
        return {};
    }
}

std::string TVxPostalSort::GetCityName(const char* zip) const { return ctx_->PostalTables->GetCityName(zip ? zip : ""); }

// 0 stands for both "not in county" and a failed check; the result text tells them apart.
int TVxPostalSort::CheckAddressZip(const std::string& zip, const std::string& countyCode, const std::string& officeZip) {
    try {
        return ctx_->AddressList->IsInCounty(zip, countyCode, officeZip) ? 1 : 0;
    } catch (const std::exception& e) {
        SetResult(std::string("203 ") + e.what());
        return 0;
    }
}

void TVxPostalSort::ClearTableOverrides() { ctx_->PostalTables->ClearOverrides(); }

// Filing a statement record clears the override tables (see FillRecord), so overrides have to be
// added after the statement lines to last into the sort.
int TVxPostalSort::AddTableOverride(const char* cls, const char* key, const char* zip, const char* nameA,
                                    const char* nameB, const char* level) {
    // Null counts as empty and longer texts are cut to 50 characters. The views point into the
    // caller's strings and copy nothing.
    auto text = [](const char* p) { return std::string_view(p ? p : "").substr(0, 50); };
    try {
        ctx_->PostalTables->AddOverride(text(cls), text(key), text(zip), text(nameA), text(nameB), text(level));
        return 1;
    } catch (const std::exception& e) {
        SetResult(std::string("201 ") + e.what());
        return -1;
    }
}
