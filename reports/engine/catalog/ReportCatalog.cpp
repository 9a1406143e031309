// The report catalog (see ReportCatalog.h).
#include "reports/engine/catalog/ReportCatalog.h"

#include "base/VxException.h"
#include "foundation/config/utConfig.h"
#include "foundation/system/VxUserData.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/TutReportParser.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmProgram.h"

#include <algorithm>
#include <filesystem>

// The catalog owns its entries. Each has its own allocation, so pointers to entries stay valid
// while the vector grows, but not after the catalog is replaced or reset.
std::unique_ptr<std::vector<std::unique_ptr<ReportCtrlFlds>>> ReportCatalog;
// Points into ReportCatalog without owning, so whatever replaces or frees the catalog must set it
// anew.
ReportCtrlFlds* CurrentReport = nullptr;
TVxLines CatalogNames;

namespace {

using TCatalog = std::vector<std::unique_ptr<ReportCtrlFlds>>;

constexpr const char* kCategorySelect = "Select * From TLKP_Report_Category Order By Report_Category_ID ";

// The width counts bytes: a longer text loses its tail and a shorter one gets blanks, which keeps
// the columns after it at fixed positions.
std::string PadOrCut(const std::string& text, std::size_t width)
{
    std::string result = text.substr(0, width);
    result.resize(width, ' ');
    return result;
}

bool IsYes(const std::string& value) { return Upper(value) == "YES"; }

bool IsOneOf(const std::string& id, std::initializer_list<const char*> ids)
{
    return std::any_of(ids.begin(), ids.end(), [&](const char* each) { return id == each; });
}

// The parts of a comma-separated attribute; an empty value is one part.
std::vector<std::string> CommaParts(const std::string& value)
{
    // Starting with one empty part makes "" yield one part; "A,,B" yields three, the middle one
    // empty.
    std::vector<std::string> parts(1);
    for (char ch : value) {
        if (ch == ',')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

std::uint8_t OutputReportTypeOf(const std::string& value)
{
    // The order must follow TOutputReportType, because the code is the index plus one: "FORM" at
    // index 4 gives 5, ortForm. Unknown or empty text gives ortNone.
    static const char* const kTypes[] = {"TEXTLABEL", "MAILLABEL", "SACKLABEL", "TRAYLABEL", "FORM", "POSTCARD"};
    const std::string upper = Upper(value);
    for (std::uint8_t i = 0; i < 6; ++i)
        if (upper == kTypes[i])
            return static_cast<std::uint8_t>(i + 1);
    return ortNone;
}

bool PeriodicalPallets() { return ConfigTree->List.PostalSort.Periodical.Pallet.Enabled.GetAsBoolean(); }
bool StandardPallets() { return ConfigTree->List.PostalSort.Standard.Pallet.Enabled.GetAsBoolean(); }

// Whether the catalog takes the ID in this run.
bool Catalogued(const std::string& id, bool periodicalPallets, bool standardPallets)
{
    // Support mode is asked about here, when the ID comes up, while the two pallet flags are read
    // once before the load loop.
    if (id == "1G")
        return TPVxUserData().IsSupportMode();
    if (id == "32" || id == "38")
        return periodicalPallets;
    if (id == "1B" || id == "1C")
        return standardPallets;
    return true;
}

// The entry every subdivision of a file shares.
ReportCtrlFlds ReadEntry(const TutReportParser& parser)
{
    const auto attr = [&](const char* name) { return parser.GetRootAttribute(name); };
    // A conversion error alone would not say where it arose, so it is raised again with the file
    // and attribute names in front.
    const auto number = [&](const char* name) {
        try {
            return StrictStrToInt(attr(name));
        } catch (const EConvertError& e) {
            throw EVxException(parser.FileName() + ": " + name + ": " + e.what());
        }
    };
    ReportCtrlFlds e;
    e.Name = attr("Name");
    // Upper-cased and cut to two characters before the ID lookups further down, which compare
    // exactly.
    e.AlphaReportID = Upper(attr("AlphaReportID")).substr(0, 2);
    e.Format = Upper(attr("Format")).substr(0, 25);
    bool* categories[] = {&e.Category01, &e.Category02, &e.Category03, &e.Category04,
                          &e.Category05, &e.Category06, &e.Category07};
    for (int n = 1; n <= 7; ++n)
        *categories[n - 1] = IsYes(attr(("Category0" + std::to_string(n)).c_str()));
    e.AdvanceSort = IsYes(attr("AdvanceSort"));
    e.AdvanceSelect = IsYes(attr("AdvanceSelect"));
    e.CallingRoutine = attr("CallingRoutine").substr(0, 50);
    e.PrintArchive = attr("PrintArchive").substr(0, 1);
    e.OutPutReportEngine = Upper(attr("OutPutReportEngine")).substr(0, 20);
    e.SecondReportID = Upper(attr("SecondReportID")).substr(0, 2);
    e.CurrentReportAFN = attr("CurrentReportAFN").substr(0, 50);
    e.CurrentReportID = Upper(attr("CurrentReportID")).substr(0, 2);
    // Set by the comma alone: "X" is not subdivided, "9,A" is.
    e.SubDivided = attr("CRSubDivision").find(',') != std::string::npos;
    e.OutputReportType = OutputReportTypeOf(attr("OutputReportType"));
    const std::string cpi = attr("CharactersPerInch");
    // Any text other than "10" or "12", blank included, counts as 15, whereas the numeric
    // attributes below raise an error when they do not convert.
    e.CharactersPerInch = cpi == "10" ? 10 : cpi == "12" ? 12 : 15;
    e.CharactersPerLine = number("CharactersPerLine");
    e.NumberOfLabelsAcross = number("NumberOfLabelsAcross");
    e.LinesPerInch = number("LinesPerInch");
    e.LinesPerPage = number("LinesPerPage");
    e.EachLableDiffernt = IsYes(attr("EachLableDiffernt"));
    e.NorthSouthLabels = IsYes(attr("NorthSouthLabels"));
    e.XslFoReport = IsXslFoReport(e.AlphaReportID);
    e.ProductClass = ProductClassOf(e.AlphaReportID);
    e.BundleClass = BundleClassOf(e.AlphaReportID);
    e.Report1G = e.AlphaReportID == "1G";
    e.LeftMarginOverride = attr("LeftMarginOverride").substr(0, 10);
    // Reports 35 and 36 still get catalog entries; they merely carry a false Listed flag.
    e.Listed = !IsOneOf(e.AlphaReportID, {"35", "36"});
    return e;
}

// Appends one entry per subdivision of the file; gives its CatalogNames line.
std::string CatalogFile(const std::string& file, TCatalog& catalog)
{
    const TutReportParser parser(file);
    const ReportCtrlFlds shared = ReadEntry(parser);
    const std::vector<std::string> subdivisions = CommaParts(parser.GetRootAttribute("CRSubDivision"));
    const std::vector<std::string> archives = CommaParts(parser.GetRootAttribute("ArchiveFileName"));
    // Subdivisions and archive names pair up by position. "8,J,K" with "A1,A2" gives three
    // entries, the third without an archive name; surplus archive names are dropped. A file
    // without subdivisions still gets one entry, as an empty value is one part.
    for (std::size_t i = 0; i < subdivisions.size(); ++i) {
        auto entry = std::make_unique<ReportCtrlFlds>(shared);
        entry->CRSubDivision = subdivisions[i].substr(0, 2);
        entry->ArchiveFileName = i < archives.size() ? archives[i].substr(0, 255) : "";
        entry->FirstSubDivision = i == 0;
        catalog.push_back(std::move(entry));
    }
    // With a two-character ID the line has 39 characters: name at 0 to 30, ID at 31 and 32, blanks
    // at 33 to 38.
    return PadOrCut(shared.Name, 31) + shared.AlphaReportID + "      ";
}

// The five characters from position 35 that order CatalogNames.
std::string CatalogSortKey(const std::string& line) { return line.size() > 34 ? line.substr(34, 5) : std::string(); }

std::string CategoryLine(const std::string& name, int id)
{
    char number[16];
    // The width of 2 pads with a blank, which the next step turns into a zero: 7 becomes " 7" and
    // then "07", while 12 stays as it is.
    std::snprintf(number, sizeof number, "%2u", static_cast<unsigned>(id));
    if (number[0] == ' ')
        number[0] = '0';
    return PadOrCut(name, 30) + " " + number;
}

}  // namespace

bool ReportCtrlFlds::Category(int n) const
{
    const bool flags[] = {Category01, Category02, Category03, Category04, Category05, Category06, Category07};
    // The range test comes first, so a number outside 1 to 7 gives false without touching the
    // array.
    return n >= 1 && n <= 7 && flags[n - 1];
}

bool IsXslFoReport(const std::string& id)
{
    return IsOneOf(id, {"2T", "3C", "2Q", "2P", "32", "37", "38", "39", "1B", "1C", "1D", "1E"});
}

std::uint8_t ProductClassOf(const std::string& id)
{
    if (IsOneOf(id, {"0G", "2T", "0R", "1I", "2P"}))
        return 1;
    return IsOneOf(id, {"0H", "3C", "0Q", "1J", "2Q"}) ? 2 : 0;
}

// The IDs here are a subset of those in ProductClassOf, with the same class number in both.
std::uint8_t BundleClassOf(const std::string& id)
{
    if (IsOneOf(id, {"1I", "2P"}))
        return 1;
    return IsOneOf(id, {"1J", "2Q"}) ? 2 : 0;
}

const std::vector<std::string>& ReportIDs()
{
    static const std::vector<std::string> ids = [] {
        // Four first characters times these 32 make 128 IDs; leaving out "00" gives 127. Copying
        // the array into a string keeps its terminating zero out of the loop.
        static const char kSecond[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
        std::vector<std::string> all;
        for (char first = '0'; first <= '3'; ++first)
            for (char second : std::string(kSecond))
                if (!(first == '0' && second == '0'))
                    all.push_back(std::string {first, second});
        return all;
    }();
    return ids;
}

void LoadReportCategories(TReportExecute& exec)
{
    // Cleared up front, so a failed query leaves no names from an earlier load.
    exec.CategoryNames.clear();
    // Tested before the try block because the handler itself reads the database name through
    // dmProgram.
    if (!dmProgram)
        throw EVxException("The report categories cannot be read: the program database is not open");
    TVxLines lines;
    try {
        TVxFBDataSet& categories = dmProgram->DataSet("ibtRptCategory");
        // The dataset is shared by name and may still be open from an earlier load, so it is
        // closed before its statement is replaced.
        if (categories.Active())
            categories.Close();
        categories.SelectSQL = kCategorySelect;
        categories.Open();
        for (categories.First(); !categories.Eof(); categories.Next())
            lines.push_back(CategoryLine(categories.FieldByName("NAME").AsString(),
                                         categories.FieldByName("REPORT_CATEGORY_ID").AsInteger()));
    } catch (const std::exception& e) {
        throw EVxException("The report categories cannot be read from " + dmProgram->dbcProgram.DatabaseName + ": " +
                           e.what());
    }
    // Each line starts with the name, so this replaces the query's ID order with name order; the
    // number decides between equal names.
    std::sort(lines.begin(), lines.end());
    exec.CategoryNames = std::move(lines);
}

void BuildCategoryMembers(TReportExecute& exec)
{
    exec.CategoryMembers.clear();
    if (!ReportCatalog)
        return;
    // Category 3 of report 0G gives "000030G". The loop runs over entries, not files, so a file
    // with five subdivisions in two categories adds ten strings, each ID and category pair five
    // times.
    for (const auto& entry : *ReportCatalog)
        for (int n = 1; n <= 7; ++n)
            if (entry->Category(n))
                exec.CategoryMembers.push_back("0000" + std::to_string(n) + entry->AlphaReportID);
}

void LoadReportCatalog(TReportExecute& exec)
{
    // Work goes into a copy and local lists, so an exception on the way leaves exec and the three
    // globals unassigned.
    TReportExecute loaded = exec;
    LoadReportCategories(loaded);
    const bool periodicalPallets = ReadListFlag(PeriodicalPallets);
    const bool standardPallets = ReadListFlag(StandardPallets);
    loaded.ReportsFolder = ReportsFolder();
    auto catalog = std::make_unique<TCatalog>();
    TVxLines names;
    for (const std::string& id : ReportIDs()) {
        const std::string file = loaded.ReportsFolder + "qprprt" + id + ".xml";
        // With an error code, exists() returns false instead of throwing, so a path that cannot be
        // examined is skipped like an absent one.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec) || !Catalogued(id, periodicalPallets, standardPallets))
            continue;
        names.push_back(CatalogFile(file, *catalog));
    }
    // A stable sort keeps lines with equal keys in the order of ReportIDs().
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return CatalogSortKey(a) < CatalogSortKey(b); });
    // Only a whole catalog is published.
    ReportCatalog = std::move(catalog);
    // Set at once, because publishing the new catalog destroyed the entries the old pointer could
    // refer to. The last entry becomes current.
    CurrentReport = ReportCatalog->empty() ? nullptr : ReportCatalog->back().get();
    CatalogNames = std::move(names);
    exec.CategoryNames = std::move(loaded.CategoryNames);
    exec.ReportsFolder = loaded.ReportsFolder;
    // Has to follow publication, since it reads the global catalog rather than the local one.
    BuildCategoryMembers(exec);
}

void FreeReportCatalog(TReportExecute& exec)
{
    ReportCatalog.reset();
    // The reset has just destroyed the entry this pointed to.
    CurrentReport = nullptr;
    CatalogNames.clear();
    exec.CategoryNames.clear();
    exec.CategoryMembers.clear();
}

// For a subdivided report this is the entry with FirstSubDivision set. The catalog keeps
// ownership, so the pointer must not be kept across a reload or free.
ReportCtrlFlds* FindReportByID(const std::string& id)
{
    if (!ReportCatalog)
        return nullptr;
    for (const auto& entry : *ReportCatalog)
        if (entry->AlphaReportID == id)
            return entry.get();
    return nullptr;
}

namespace {

int Ordinal(const std::string& a, const std::string& b)
{
    // compare() promises only a sign, so its result is reduced to -1, 0 or 1.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

// Both indexes must lie within lines; neither is checked, and a negative one would turn into a
// huge position.
int CompareCatalogLines(const TVxLines& lines, int a, int b)
{
    return Ordinal(CatalogSortKey(lines[static_cast<std::size_t>(a)]), CatalogSortKey(lines[static_cast<std::size_t>(b)]));
}

int CompareCategoryLines(const TVxLines& lines, int a, int b)
{
    return Ordinal(lines[static_cast<std::size_t>(a)], lines[static_cast<std::size_t>(b)]);
}
