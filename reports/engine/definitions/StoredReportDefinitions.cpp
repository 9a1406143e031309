// Loading and saving report definitions (see StoredReportDefinitions.h).
#include "reports/engine/definitions/StoredReportDefinitions.h"

#include "base/VxException.h"
#include "foundation/text/VxStrUtil.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/values/ReportText.h"
#include "session/list/TPdmList.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using namespace ReportImageOffsets;

// Moves report definitions between the definition file, the open list's report row and the
// process-wide state. A SYSTEM load compiles the file into ReportImage and remembers four print
// settings; a LIST load then lays the row's stored bytes over the start of that image and can put
// those settings back, so SYSTEM has to come first. A NORMAL save writes the start of ReportImage
// and the two flags to the row. An XML save writes DefinitionText to the definition file and then
// drops it, so each such save needs the text to be loaded anew.
constexpr const char* kRenewalNoticeReport = "2L";

// Answer slots (byte 0 of a YesNo answer, bytes 0-3 of a Date answer).
constexpr std::size_t kAnswer1 = AnswerSlot(1);    // 1220
constexpr std::size_t kAnswer2 = AnswerSlot(2);    // 1261
constexpr std::size_t kAnswer4 = AnswerSlot(4);    // 1343
constexpr std::size_t kAnswer6 = AnswerSlot(6);    // 1425
constexpr std::size_t kAnswer7 = AnswerSlot(7);    // 1466
constexpr std::size_t kAnswer8 = AnswerSlot(8);    // 1507
constexpr std::size_t kAnswer9 = AnswerSlot(9);    // 1548
constexpr std::size_t kAnswer13 = AnswerSlot(13);  // 1712

bool IsOneOf(const std::string& id, std::initializer_list<const char*> ids)
{
    return std::any_of(ids.begin(), ids.end(), [&](const char* each) { return id == each; });
}

// The list's report rows, closed again when the load or save is done,
// however it ends.
class ReportRows {
public:
    ReportRows() : rows_(Rows()) {}
    ~ReportRows() { rows_.Close(); }
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;
    TVxFBDataSet& operator*() const { return rows_; }

private:
    // Raises while rows_ is being set, so with no list open no ReportRows exists and there is
    // nothing to close. The reference leads into the list, which must stay open as long as the
    // guard lives.
    static TVxFBDataSet& Rows()
    {
        if (!dmList)
            throw EVxException("No List Open");
        return dmList->DataSet("idsReports");
    }
    TVxFBDataSet& rows_;
};

// Opens the report rows and stands on the row of the ID (exact match);
// false when the list has none.
bool LocateReportRow(TVxFBDataSet& rows, const std::string& id)
{
    // LoadList may look up two reports under one guard; the second lookup finds the rows already
    // open.
    if (!rows.Active())
        rows.Open();
    rows.First();
    return rows.Locate("ALPHA_REPORT_ID", TVxFBValue::FromString(id));
}

// The stored bytes of the row under the cursor; fails naming the report
// when there are fewer than the stored copy's 2,886.
std::string StoredBytes(TVxFBDataSet& rows, const std::string& id)
{
    const std::string data = rows.FieldByName("DATA").AsBlob();
    // This check is what lets LoadList and ApplyAnswerRules copy from the bytes without checks of
    // their own.
    if (data.size() < kStoredDefinitionSize)
        throw EVxException("The stored copy of report " + id + " holds " + std::to_string(data.size()) +
                           " bytes; it needs " + std::to_string(kStoredDefinitionSize));
    return data;
}

// A missing row gives no value, while a row with too few bytes raises. After a hit the cursor
// stays on the row, and LoadList reads the flags from there.
std::optional<std::string> ReadRow(TVxFBDataSet& rows, const std::string& id)
{
    if (!LocateReportRow(rows, id))
        return std::nullopt;
    return StoredBytes(rows, id);
}

// Copies between equal offsets of both layouts and checks nothing: offset + count must stay within
// the source bytes.
void CopyBytes(TReportImage& image, std::size_t offset, const std::string& from, std::size_t count)
{
    std::memcpy(image.data() + offset, from.data() + offset, count);
}

// The renewal answers from 2L, the fixed answer of 1D and 1E.
void ApplyAnswerRules(TReportImage& image, const std::string& id, const std::optional<std::string>& renewal)
{
    // This rule applies to every LIST load, with or without renewal answers.
    if (IsOneOf(id, {"1D", "1E"}))
        image[kAnswer4] = 0;
    if (!renewal)
        return;
    if (IsOneOf(id, {"0P", "0C", "0O"}))
        CopyBytes(image, kAnswer7, *renewal, 1);
    // The answer changes its number here: answer 6 of 2L becomes answer 13 of these reports,
    // whereas answer 7 above keeps its place.
    if (IsOneOf(id, {"0P", "0C", "0O", "2J"}))
        image[kAnswer13] = static_cast<std::uint8_t>((*renewal)[kAnswer6]);
    if (id == "2J") {
        // Four bytes are one packed date: answers 1 and 2 of 2L become answers 8 and 9 of 2J.
        std::memcpy(image.data() + kAnswer8, renewal->data() + kAnswer1, 4);
        std::memcpy(image.data() + kAnswer9, renewal->data() + kAnswer2, 4);
    }
}

void LoadSystem(bool textOnly, const std::string& id)
{
    const std::string file = ReportDefinitionFile(id);
    std::error_code ec;
    // Without a definition file the load ends quietly, and the image, the print settings and the
    // text keep what they held before.
    if (!std::filesystem::exists(file, ec))
        return;
    // A text load fills only DefinitionText; ReportImage and SystemPrintSettings stay as they are.
    if (textOnly) {
        std::ifstream in(file, std::ios::binary);
        auto lines = std::make_unique<TVxLines>();
        for (std::string line; std::getline(in, line);) {
            // The file is opened in binary, so lines ending in CR LF still carry their CR, which
            // is removed here.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines->push_back(line);
        }
        DefinitionText = std::move(lines);
        return;
    }
    ReadReportDefinition(ReportXMLRts, file);
    // Taken right after compiling, before a LIST load can overwrite these bytes with the list's
    // own.
    SystemPrintSettings = {ReportImage[CharactersPerInch], ReportImage[LinesPerInch], ReportImage[LinesPerPage],
                           ReportImage[BottomLine]};
}

void LoadList(TReportExecute& exec, bool keepSystemPrintSettings, const std::string& id)
{
    const ReportRows open;
    TVxFBDataSet& rows = *open;
    std::optional<std::string> renewal;
    // The 2L row is read before the report's own, because the cursor must end on the own row for
    // the two flags below.
    if (exec.RenewalRun && IsOneOf(id, {"0P", "0C", "0O", "2J"}))
        renewal = ReadRow(rows, kRenewalNoticeReport);
    const std::optional<std::string> own = ReadRow(rows, id);
    if (!own)
        return;
    // Works on a copy of the current image, so the bytes after the stored part keep the compiled
    // program, and an exception in a later step leaves the process-wide image and flags unchanged.
    // The copy is on the heap because it takes 64,001 bytes.
    auto image = std::make_unique<TReportImage>(ReportImage);
    std::memcpy(image->data(), own->data(), kStoredDefinitionSize);
    const bool northSouth = rows.FieldByName("NORTH_SOUTH_LABELS").AsString() == "T";
    const bool userSelect = rows.FieldByName("USER_SELECT_ALLOWED").AsString() == "T";
    ApplyAnswerRules(*image, id, renewal);
    if (keepSystemPrintSettings) {
        // Format comes from the stored copy just laid over. Labels (1) keep the list's own
        // characters per inch; the other three settings are replaced for every format.
        if ((*image)[Format] != 1)
            (*image)[CharactersPerInch] = static_cast<std::uint8_t>(SystemPrintSettings.CharactersPerInch);
        (*image)[LinesPerInch] = static_cast<std::uint8_t>(SystemPrintSettings.LinesPerInch);
        (*image)[LinesPerPage] = static_cast<std::uint8_t>(SystemPrintSettings.LinesPerPage);
        (*image)[BottomLine] = static_cast<std::uint8_t>(SystemPrintSettings.BottomLine);
    }
    ReportImage = *image;
    NorthSouthLabelsFlag = northSouth;
    UserSelectAllowedFlag = userSelect;
}

void SaveNormal(const std::string& id)
{
    const ReportRows open;
    TVxFBDataSet& rows = *open;
    std::string data;
    if (LocateReportRow(rows, id)) {
        // The old bytes are fetched before the edit so that whatever follows the stored part can
        // be written back.
        data = rows.FieldByName("DATA").AsBlob();
        rows.Edit();
    } else {
        rows.Append();
        rows.FieldByName("ALPHA_REPORT_ID").SetAsString(id);
        // The name is set only when the row is created; a later save leaves REPORT_NAME alone.
        rows.FieldByName("REPORT_NAME").SetAsString(ReadShortText(ReportImage, Name).substr(0, 30));
    }
    // The stored bytes are written from the start of DATA; anything after
    // them stays.
    if (data.size() < kStoredDefinitionSize)
        data.resize(kStoredDefinitionSize, '\0');
    // DATA of 3,000 bytes keeps its last 114, while an empty one has just grown to 2,886 so that
    // the copy has room.
    std::memcpy(data.data(), ReportImage.data(), kStoredDefinitionSize);
    rows.FieldByName("NORTH_SOUTH_LABELS").SetAsString(NorthSouthLabelsFlag ? "T" : "F");
    rows.FieldByName("USER_SELECT_ALLOWED").SetAsString(UserSelectAllowedFlag ? "T" : "F");
    rows.FieldByName("DATA").SetAsBlob(data);
    rows.Post();
    // CommitRetaining makes the posted row permanent and keeps the transaction context open.
    rows.Transaction().CommitRetaining();
}

void SaveXml(const std::string& id)
{
    if (!DefinitionText)
        throw EVxException("No definition text of report " + id + " to save");
    // A report's definition is read by every user of the installation.
    SaveStringsToFile(*DefinitionText, ReportDefinitionFile(id), false);
    // Reached only when the write did not raise, so after an exception the text is still there for
    // another try.
    DefinitionText.reset();
}

}  // namespace

void LoadReportDefinition(TReportExecute& exec, const std::string& mode, bool keepSystemPrintSettings,
                          bool textOnly, const std::string& alphaReportID)
{
    // Only SYSTEM looks at textOnly, and only LIST at keepSystemPrintSettings and exec.
    const std::string m = Upper(mode);
    if (m == "SYSTEM")
        LoadSystem(textOnly, alphaReportID);
    else if (m == "LIST")
        LoadList(exec, keepSystemPrintSettings, alphaReportID);
}

void SaveReportDefinition(TReportExecute& /*exec*/, const std::string& mode, const std::string& alphaReportID)
{
    const std::string m = Upper(mode);
    if (m == "NORMAL")
        SaveNormal(alphaReportID);
    else if (m == "XML")
        SaveXml(alphaReportID);
}
