// The report definition conversion (see ConvertReportDefinitions.h).
#include "import/converters/ConvertReportDefinitions.h"

#include "import/data/TPdmImport.h"
#include "import/files/QP2Encodings.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/state/TReportExecute.h"
#include "session/seams/VxStatusProgress.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Any stored record that isn't in the current size is padded or cut to this length before a byte
// of it is read.
constexpr std::size_t kOldStoredSize = 1701;
constexpr std::size_t kOptionBytes[] = {35, 38, 39, 40, 45};
// Slot size shared by both record forms, which is why an old answer can be copied into a new slot
// unchanged.
constexpr std::size_t kAnswerSize = 41;
constexpr std::size_t kQuestionSize = 36;
constexpr int kOldQuestions = 15;
// Slots are counted from 1, so the first old answer lies at 609 + 41 = 650 and the fifteenth at
// 1224.
constexpr std::size_t kOldAnswerBase = 609;
constexpr std::size_t kOldSelectionOffset = 1284;
constexpr std::size_t kOldSelectionSize = 424;

std::size_t AnswerAt(int k) { return ReportImageOffsets::AnswerSlot(k); }
std::size_t OldAnswerAt(int k) { return kOldAnswerBase + kAnswerSize * static_cast<std::size_t>(k); }

// The merge calls this on old and new records alike, so the question texts are taken from the same
// offsets in both forms.
std::string QuestionText(const std::string& record, int k)
{
    return ReadShortString(record, ReportImageOffsets::QuestionString(k), kQuestionSize - 1);
}

bool HasNorthSouthLabels(const std::string& record)
{
    // The marker is upper-cased before the search, so its spelling may vary in case and it may
    // stand anywhere in the text. The cast to unsigned char is needed because toupper is undefined
    // for negative values.
    std::string marker = ReadShortString(record, ReportImageOffsets::NorthSouthMarker, 255);
    for (char& ch : marker) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return marker.find("NSLABELS") != std::string::npos;
}

std::string StoredData(TImportDataSet& reports, const TVxFBValue& key)
{
    // Runs on the import's own transaction, so rows written earlier in the same import are visible
    // before they are committed.
    TVxFBQuery q(reports.Transaction().Database(), reports.Transaction());
    q.SetSQL("select DATA from TBL_REPORT where REPORT_ID = :id");
    q.ParamByName("id").SetValue(key);
    q.ExecQuery();
    // A missing row and a null DATA both give an empty string.
    std::string data = q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsBlob();
    q.Close();
    return data;
}

}  // namespace

// Starts from the new definition and overlays the parts the user had set, so whatever isn't copied
// below follows the new definition.
std::string MergeStoredDefinition(const std::string& definition, const std::string& stored)
{
    std::string merged = definition;
    merged.resize(kStoredDefinitionSize, '\0');
    std::string old = stored;
    // The length alone tells the two forms apart.
    const bool current = old.size() == kStoredDefinitionSize;
    if (!current) old.resize(kOldStoredSize, '\0');
    for (std::size_t at : kOptionBytes) merged[at] = old[at];

    if (current) {
        // In the current form an answer is kept wherever the new definition has a question in that
        // slot, even if its wording has changed. Slots without a question keep the definition's
        // bytes.
        for (int k = 1; k <= ReportImageOffsets::kQuestions; ++k)
            if (!QuestionText(merged, k).empty()) merged.replace(AnswerAt(k), kAnswerSize, old, AnswerAt(k), kAnswerSize);
        const std::size_t from = ReportImageOffsets::UserSelect;
        merged.replace(from, kStoredDefinitionSize - from, old, from, kStoredDefinitionSize - from);
    } else {
        // In the old form an answer moves only if the question in the same slot reads exactly the
        // same, because the slot number alone doesn't prove it is the same question.
        for (int k = 1; k <= kOldQuestions; ++k)
            if (QuestionText(old, k) == QuestionText(merged, k))
                merged.replace(AnswerAt(k), kAnswerSize, old, OldAnswerAt(k), kAnswerSize);
        const std::size_t room = std::min(kOldSelectionSize, kStoredDefinitionSize - ReportImageOffsets::UserSelect);
        merged.replace(ReportImageOffsets::UserSelect, room, old, kOldSelectionOffset, room);
    }
    return merged;
}

// For each report ID with a file, reads the definition into the shared ReportImage, copies it out,
// finds the row by ID and then appends or edits it.
void ConvertReportDefinitions(TPdmImport& dm, char mode, IVxStatusProgress* status)
{
    if (ReportCatalog) FreeReportCatalog(ReportExecute);
    LoadReportCatalog(ReportExecute);
    TImportDataSet& reports = dm.DataSet("idsLReports");
    for (const std::string& id : ReportIDs()) {
        const std::string file = ReportDefinitionFile(id);
        // A report without a file is passed over, and a row it already has stays as it is.
        if (!std::filesystem::exists(file)) continue;
        ReadReportDefinition(ReportXMLRts, file);
        const std::string definition(reinterpret_cast<const char*>(ReportImage.data()), kStoredDefinitionSize);
        const std::string name = ReadShortString(definition, ReportImageOffsets::Name, 30).substr(0, 30);

        const TVxFBValue key = reports.FindKey({{"ALPHA_REPORT_ID", TVxFBValue::FromString(id)}});
        const bool newRow = key.IsNull();
        // The stored bytes are needed only to update an existing row and are fetched before that
        // row is opened for editing.
        const std::string stored = newRow || mode != 'U' ? std::string() : StoredData(reports, key);
        if (newRow) reports.Append();
        else reports.EditKey(key);
        reports.SetString("REPORT_NAME", name);
        reports.SetString("ALPHA_REPORT_ID", id);
        reports.SetString("USER_SELECT_ALLOWED", "");
        reports.SetString("DISK_FILE_SPEC", "RPRT" + id + ".TXT");
        // An updated row also keeps its NORTH_SOUTH_LABELS flag, since the flag is set only when
        // the definition is taken whole.
        if (mode != 'U' || newRow) {
            reports.SetFlag("NORTH_SOUTH_LABELS", HasNorthSouthLabels(definition));
            reports.Set("DATA", TVxFBValue::FromBlob(definition));
        } else {
            reports.Set("DATA", TVxFBValue::FromBlob(MergeStoredDefinition(definition, stored)));
        }
        reports.Post();
        if (status) {
            if (mode == 'N') status->AddProgress("Added report " + name);
            else status->AddInformation("Updated report " + name);
        }
    }
    // The single commit comes after the loop, so an exception on the way leaves the rows posted so
    // far uncommitted.
    dm.ibtImport.CommitRetaining();
    if (reports.Active()) reports.Close();
}
