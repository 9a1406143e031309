// The older product's last CASS certification texts, the PS Form 3553
// report (qp3553<code>.txt) and the CASS error report (qpcsin<code>.txt),
// kept as archived reports of the new list so they print from the report
// archive like the outputs of a close.
#include "import/driver/TQP2Import.h"

#include "foundation/text/VxDateTime.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2RecordFile.h"

#include <ctime>

#include <sys/stat.h>

namespace {

struct TCassReport {
    const char* kind;        // qp<kind><code>.txt
    const char* reportType;
    const char* reportName;
    const char* alphaReportID;
};

const TCassReport k3553 {"3553", "USPS3553", "3553 (CASS) Report", "1V"};
const TCassReport kCassError {"csin", "CASSERROR", "CASS ERROR Report", "1U"};

void ConvertCassReport(TQP2Import& import, const TCassReport& report)
{
    const std::string fileName =
        import.State.ImportDataFolder + "qp" + report.kind + import.State.ImportListCode + ".txt";
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) return;
    std::tm local {};
    const std::time_t written = info.st_mtime;
    if (!::localtime_r(&written, &local)) return;
    const TDateTime date = StrToDateLenient(
        DateToStrUS(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)));

    // Read as the list's checks read it: a text of UTF-8 comes in as the
    // program's Windows-1252, a letter it lacks replaced and bytes no UTF-8
    // holds taken as Windows-1252, each named in the log.
    TVxTextRecordRule rule = ReportTextRule();
    rule.Replaced = [&](std::int64_t line, const TVxTextNote& note) {
        import.ConversionLog.WriteLine("The file " + fileName + ": line " + std::to_string(line) + ": " +
                                       TakenTextNote(note) + ".");
    };
    std::string data;
    try {
        ReadTextRecords(fileName, rule, [&](std::string_view line, std::int64_t) {
            data.append(line);
            data += "\r\n";
        });
    } catch (const EVxInputNotOpened&) {
        throw EInOutError("Unable to open file " + fileName);
    } catch (const EVxException& e) {
        throw EInOutError("Unable to read file " + fileName + ": " + e.what());
    }

    TImportDataSet& archive = import.dmImport().DataSet("idsPostalSortFiles");
    archive.Append();
    archive.Set("CLOSE_DATE", TVxFBValue::FromDateTime(date));
    archive.Set("PRINTED_DATE", TVxFBValue::FromDateTime(date));
    archive.SetString("REPORT_TYPE", report.reportType);
    archive.SetString("REPORT_NAME", report.reportName);
    archive.SetString("ALPHA_REPORT_ID", report.alphaReportID);
    archive.SetString("DISPLAY_REPORT_NAME", report.reportName);
    archive.SetString("DISPLAY_ALPHA_REPORT_ID", report.alphaReportID);
    archive.Set("REPORT_DATA", TVxFBValue::FromBlob(data));
    archive.Post();
}

}  // namespace

void TQP2Import::Convert3553Report() { ConvertCassReport(*this, k3553); }

void TQP2Import::ConvertCassErrorReport() { ConvertCassReport(*this, kCassError); }
