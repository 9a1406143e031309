#include "reports/gather/forms/Form3526Document.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/core/VxPostalSort.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <cctype>

std::function<bool()> ExecuteForm3526Dialog;

namespace {

const std::string kPublication = "List.Publication.";
const std::string kOwnership = "List.Publication.StatementofOwnership.";
const std::string kTotals = "List.Publication.Form3526Totals.";

std::string Escape(const std::string& text) { return EscapeXmlAttribute(EscapeXmlText(text)); }
std::string T(const std::string& key) { return Escape(Trim(GetConfigString(key))); }
std::string N(const std::string& key) { return Escape(std::to_string(GetConfigInt(key))); }
bool B(const std::string& key) { return GetConfigBool(key); }

// A date key's text when it reads as 01/01/2009 or later, else empty.
std::string DateText(const std::string& key)
{
    const std::string text = GetConfigString(key);
    const TDateTime date = StrToDateLenient(text);
    return date != 0 && date >= EncodeDate(2009, 1, 1) ? text : std::string();
}

std::string CityLine(const std::string& prefix)
{
    return Trim(Trim(GetConfigString(prefix + "City")) + " " + Trim(GetConfigString(prefix + "State")) + " " +
                Trim(GetConfigString(prefix + "ZIP")));
}

std::string AddressOf(const std::string& person, bool withName = true)
{
    const std::string prefix = kPublication + person + ".Address.";
    return Form3526Address(withName ? GetConfigString(kPublication + person + ".Name") : std::string(),
                           GetConfigString(prefix + "Line1"), GetConfigString(prefix + "Line2"), CityLine(prefix));
}

// The entry office's city, from the postal tables.
std::string EntryOfficeCity()
{
    const std::string zip = Trim(GetConfigString("List.PostalSort.POE.ZIP"));
    if (zip.empty())
        return "";
    TVxPostalSort engine;
    const std::string entry = engine.GetTableEntryByNumber(zip.c_str());
    return Trim(engine.GetCityName(entry.c_str()));
}

// The publication's own address with the entry office's city.
std::string PublicationAddress()
{
    const std::string prefix = kPublication + "Address.";
    std::string city = Trim(Trim(GetConfigString(prefix + "city")) + " " + Trim(GetConfigString(prefix + "state")) +
                            " " + Trim(GetConfigString(prefix + "zip")));
    const std::string office = EntryOfficeCity();
    if (!office.empty())
        city = city.empty() ? office : city + " / " + office;
    return Form3526Address(GetConfigString(kPublication + "Name"), GetConfigString(prefix + "line1"),
                           GetConfigString(prefix + "line2"), city);
}

std::string Datum(const std::string& name, const std::string& value, bool quoted)
{
    const std::string q = quoted ? "\"" : "";
    return "<datum name=\"" + name + "\">" + q + value + q + "</datum>";
}

std::string Mark(bool on) { return on ? "X" : " "; }

}  // namespace

std::string Form3526Address(const std::string& name, const std::string& line1, const std::string& line2,
                            const std::string& cityLine)
{
    const std::string n = Trim(name), a = Trim(line1), b = Trim(line2);
    std::string text;
    if (!n.empty())
        text += n + "~~~~";
    if (!a.empty())
        text += a + (b.empty() ? "" : " / " + b) + "~~~~";
    else
        text += b;
    text += Trim(cityLine);
    return Escape(text);
}

TVxLines Form3526DocumentLines()
{
    TVxLines lines {"3526a", "<data>"};
    const auto add = [&](const std::string& name, const std::string& value, bool quoted = true) {
        lines.push_back(Datum(name, value, quoted));
    };
    const bool requester = B(kTotals + "RequesterPaper");
    add("regular", requester ? "0" : "1", false);
    add("requester", requester ? "1" : "0", false);
    add("box1", T(kPublication + "Name"));
    add("box2", T(kPublication + "Number"));
    add("box3", DateText(kOwnership + "FilingDate"));
    add("box4", T(kPublication + "IssueFrequency"));
    add("box5", T(kOwnership + "NumberOfIssuesAnually"));
    add("box6", T(kOwnership + "AnnualSubscriptionRate"));
    add("box7", PublicationAddress());
    add("box7b", T(kOwnership + "ContactPerson"));
    add("box7c", Escape(Trim(FormatPhoneNumber(GetConfigString(kOwnership + "ContactTelephone"), true))));
    add("box8", AddressOf("Headquarters"));
    add("box9pn", AddressOf("Publisher"));
    add("box9en", AddressOf("Editor"));
    add("box9me", AddressOf("ManangingEditor"));
    add("box10a", T(kPublication + "Owner.Name"));
    add("box10b", AddressOf("Owner", false));
    const bool noBondHolder = B(kPublication + "BondHolder.None");
    add("box11a", noBondHolder ? "" : T(kPublication + "BondHolder.Name"));
    add("box11b", noBondHolder ? "" : AddressOf("BondHolder", false));
    add("box11c", Mark(noBondHolder));
    if (GetConfigInt("List.PostalSort.Periodical.FormType") == 3) {
        const bool changed = B(kOwnership + "TaxStatusChanged");
        add("box12a", Mark(!changed));
        add("box12b", Mark(changed));
    }
    add("box13", T(kPublication + "Name"));
    add("box14", Escape(Trim(DateText(kOwnership + "IssueDate"))));
    add("box15", T(kOwnership + "ENofRoriravidev"));
    for (const char* line : {"A", "B1", "B2", "B3", "B4", "D1", "D2", "D3", "D4", "G"})
        for (const char* col : {"1", "2"}) {
            const std::string name = std::string(line) + "col" + col;
            std::string lower = "ln" + name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            add(lower, N(kTotals + "Line" + line + "Col" + col), false);
        }
    const bool publish = B(kOwnership + "PublishSO");
    add("box16a", Mark(publish));
    add("box16b", publish ? Escape(Trim(DateText(kOwnership + "SOPublishDate"))) : "");
    add("box16c", Mark(!publish));
    const int el1 = GetConfigInt(kTotals + "LineElCol1"), el2 = GetConfigInt(kTotals + "LineElCol2");
    add("tciecn", el1 > 0 || el2 > 0 ? "1" : " ", false);
    add("pg3lnacol1", N(kTotals + "LineElCol1"), false);
    add("pg3lnacol2", N(kTotals + "LineElCol2"), false);
    add("box16e", B(kOwnership + "CertifiedPaid") ? "X" : "", false);
    lines.push_back("</data>");
    return lines;
}

void BuildForm3526Document(std::uint8_t& result)
{
    if (!ExecuteForm3526Dialog) {
        LogGather("The Form 3526 dialog is not part of this build; the report is not printed");
        result = kGatherNothing;
        return;
    }
    if (!ExecuteForm3526Dialog()) {
        result = kGatherNothing;
        return;
    }
    const TVxLines lines = Form3526DocumentLines();
    std::string data;
    for (const std::string& line : lines)
        data += line + "\r\n";
    const TDateTime filing = StrToDateLenient(DateText(kOwnership + "FilingDate"));
    const TDateTime closeDate = filing != 0 ? filing : WorkingNow();
    const std::string type = CurrentReport ? Trim(CurrentReport->ArchiveFileName) : std::string();
    const std::string name = CurrentReport ? CurrentReport->Name.substr(0, 30) : std::string();
    const std::string id = CurrentAlphaReportID();

    TPdmList& list = GatherList();
    TVxFBQuery find(list.dbcList, list.ibtList);
    find.SetSQL("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where CLOSE_DATE = :CLOSE_DATE and "
                "REPORT_TYPE = :REPORT_TYPE");
    find.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
    find.ParamByName("REPORT_TYPE").SetAsString(type);
    find.ExecQuery();
    std::int64_t rowId = find.Eof() ? 0 : find.Fields(0).AsInt64();
    find.Close();
    TVxFBQuery write(list.dbcList, list.ibtList);
    if (rowId != 0) {
        write.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :REPORT_DATA where POSTAL_REP_ARCHIVE_ID = :ID");
        write.ParamByName("ID").SetAsInt64(rowId);
    } else {
        rowId = list.dbcList.Gen_Id("GEN_TBL_POSTAL_REP_ARCHIVE_ID");
        write.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, REPORT_TYPE, REPORT_NAME, "
                     "DISPLAY_REPORT_NAME, ALPHA_REPORT_ID, DISPLAY_ALPHA_REPORT_ID, PRINTED_DATE, REPORT_DATA) values "
                     "(:ID, :CLOSE_DATE, :REPORT_TYPE, :REPORT_NAME, :REPORT_NAME, :REPORT_ID, :REPORT_ID, "
                     ":PRINTED_DATE, :REPORT_DATA)");
        write.ParamByName("ID").SetAsInt64(rowId);
        write.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
        write.ParamByName("REPORT_TYPE").SetAsString(type);
        write.ParamByName("REPORT_NAME").SetAsString(name);
        write.ParamByName("REPORT_ID").SetAsString(id);
        write.ParamByName("PRINTED_DATE").SetAsDateTime(WorkingToday());
    }
    write.ParamByName("REPORT_DATA").SetAsBlob(data);
    write.ExecQuery();
    write.Close();
    list.ibtList.CommitRetaining();
    if (GatherRun.Engine) {
        GatherRun.Engine->CurrentArchiveRowID = static_cast<int>(rowId);
        GatherRun.Engine->FormDataLines.reset();
    }
}
