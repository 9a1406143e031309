// The in-county check (see TVxIncountyCheck.h).
#include "subscribers/record/TVxIncountyCheck.h"

#include "foundation/text/VxStrUtil.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxSortFlags.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <cstdio>

namespace {

// Answers whether an address is in the county by preparing a postal sort engine once and then
// asking it about single addresses. The settings are handed in or read from the open list, and
// Load passes them on in turn: the fixed sort flags, the configured ZIPs, then the ZIPs from the
// exception rows. Entries that fail Load's tests are skipped silently. Once Close has dropped the
// engine, the answer is false.
bool BlanksAndDigitsOnly(const std::string& text)
{
    return text.find_first_not_of(" 0123456789") == std::string::npos;
}

}  // namespace

TVxIncountyCheck::TVxIncountyCheck() : TVxIncountyCheck(ListSettings()) {}

TVxIncountyCheck::TVxIncountyCheck(const TSettings& settings, const std::string& dataFolder)
    : engine_(std::make_unique<TVxPostalSort>(dataFolder))
{
    Load(settings);
}

TVxIncountyCheck::~TVxIncountyCheck() = default;

TVxIncountyCheck::TSettings TVxIncountyCheck::ListSettings()
{
    TSettings settings;
    settings.EntryZip = GetConfigString("List.PostalSort.POE.ZIP");
    settings.InCountyZips = GetConfigString("List.PostalSort.InCountyZIPs");
    TVxFBDataSet& exceptions = dmList->DataSet("ridsPSTLExcptData");
    // The dataset belongs to the list module, so it is closed afterwards only if it was opened
    // here.
    const bool wasOpen = exceptions.Active();
    if (!wasOpen) exceptions.Open();
    for (exceptions.First(); !exceptions.Eof(); exceptions.Next()) {
        TVxFBField datum = exceptions.FieldByName("DATUM");
        settings.Exceptions.emplace_back(exceptions.FieldByName("POSTAL_EXCEPTION_ID").AsInteger(),
                                         datum.IsNull() ? std::nullopt : std::optional(datum.AsString()));
    }
    if (!wasOpen) exceptions.Close();
    return settings;
}

void TVxIncountyCheck::Load(const TSettings& settings)
{
    entryZip_ = settings.EntryZip;
    TVxSortFlags flags;
    flags.MailClassCode = "P";
    flags.ShapeCode = 'F';
    flags.PieceWeight = 0.2;
    engine_->SetSortingFlagsRecord(flags, 1);
    // Split as written: "12345, 23456" gives the six characters " 23456".
    std::vector<std::string> items;
    // Empty pieces are kept too: "12345,,23456" gives three items and an empty setting gives one
    // empty item, which the length test below drops.
    for (std::size_t from = 0;;) {
        const auto comma = settings.InCountyZips.find(',', from);
        items.push_back(settings.InCountyZips.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    for (const std::string& item : items) {
        if (item.size() != 5) continue;  // "12345, 23456": the second item has six characters
        TVxEXTRAICZIPS record;
        record.Zip = item;
        engine_->AddEntryOfficeRecord(record);
    }
    for (const auto& [id, datum] : settings.Exceptions) {
        if (id != 11 || !datum || !BlanksAndDigitsOnly(*datum)) continue;
        // The first five characters count, so "12345 6789" adds 12345; a shorter text is taken
        // whole.
        TVxAdditionalPOs record;
        record.Zip = datum->substr(0, 5);
        engine_->AddListRecord(record);
    }
}

bool TVxIncountyCheck::IsInCounty(const std::string& state, const std::string& zip, int countyCode)
{
    if (!engine_ || Trim(entryZip_).empty() || countyCode < 0) return false;
    // State and county go to the engine as one key, the state cut or blank-padded to two
    // characters and the county zero-padded to three digits: "NY" and 7 give "NY007".
    std::string st = state.substr(0, std::min<std::size_t>(2, state.size()));
    st.resize(2, ' ');
    char county[16];
    std::snprintf(county, sizeof county, "%03d", countyCode);
    return engine_->CheckAddressZip(zip, st + county, entryZip_) == 1;
}

void TVxIncountyCheck::Close()
{
    engine_.reset();
}
