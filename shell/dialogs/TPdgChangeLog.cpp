// The change-log viewer.
#include "shell/dialogs/TPdgChangeLog.h"

#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

// Turns the change-log rows of one record into an HTML page and shows it from a temporary file.
// FormActivate picks the file name and calls RenderPage; PageText fills the template, and
// ExpandTags replaces each tag, which for the log itself leads to ChangeLogText and the database.
// AddressID, and List if the open list is not wanted, must be set before the dialog is activated.
// The page file is removed on the next activation, on closing and on destruction.
TPdgChangeLog* dgChangeLog = nullptr;

const char* const TPdgChangeLog::kTemplate =
    "<html><head><title>Page Title</title></head><body><center><font face=\"Arial\" size=\"4\">"
    "Change Log for Subscriber ID #<#Subscriber ID={ID}></font></center><font face=\"Arial\" size=\"2\">"
    "<#ChangeLog table=tbl_address ID={ID}></font></body></html>";

namespace {

// Works from the source text one character at a time, so the & of an entity just written is not
// escaped again: "a<b" becomes "a&lt;b".
std::string HtmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    // HTML shows a line break in the source as a space, so the parts "Set ID" and "7" appear as
    // "Set ID 7".
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// The value of the parameter that begins with `prefix`, empty when none.
std::string Param(const std::vector<std::string>& params, const std::string& prefix)
{
    for (const std::string& p : params)
        if (p.compare(0, prefix.size(), prefix) == 0) return p.substr(prefix.size());
    return {};
}

// A tag with an unknown name expands to nothing and so vanishes from the page. The log tag does
// the same when no list is open.
std::string ExpandTag(const std::string& name, const std::vector<std::string>& params, TPdmList* list)
{
    if (name == "Subscriber") return HtmlEscaped(Param(params, "ID="));
    if (name == "ChangeLog") {
        if (!list || !list->IsListOpen()) return {};
        int id = 0;
        // stoi throws both for a missing number and for one too large. Either way the lookup goes
        // on with record 0 and the page is still built.
        try {
            id = std::stoi(Param(params, "ID="));
        } catch (const std::exception&) {
            id = 0;
        }
        // The template writes the table name in small letters, while the lookup is made with
        // capitals: tbl_address is searched as TBL_ADDRESS.
        return TPdgChangeLog::ChangeLogText(*list, Upper(Trim(Param(params, "table="))), id);
    }
    return {};
}

}  // namespace

TPdgChangeLog::TPdgChangeLog(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgChangeLog");
    setWindowTitle(QStringLiteral("Change Log"));
    SetDesignSize(560, 420);
    Browser = new QTextBrowser(this);
    Browser->setObjectName("wbChangeLog");
    // Keeps a click on a link from replacing the page in the browser.
    Browser->setOpenLinks(false);
    Browser->setGeometry(8, 8, 384, 370);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName("btnClose");
    close->setGeometry(316, 386, 75, 25);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TPdgChangeLog::~TPdgChangeLog()
{
    // Covers a dialog destroyed without having been closed through FormClose.
    DeletePageFile();
}

std::string TPdgChangeLog::ChangeLogText(TPdmList& list, const std::string& table, int recordId)
{
    // Joins a transaction that is already running, or starts one. It is not ended here, so it
    // stays open after the text is returned.
    if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
    TVxFBQuery q(list.dbcList, list.ibtList);
    // The order matters: the loop below only compares each row with the one before it, so rows of
    // a set must come together.
    q.SetSQL("select * from tbl_change_log where table_name = :table_name and record_id = :record_id "
             "order by change_log_id");
    q.ParamByName("table_name").SetAsString(table);
    q.ParamByName("record_id").SetAsInteger(recordId);
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        return "No change log records were found<br>";
    }
    std::vector<std::string> output, set;
    int lastSet = 0;
    TDateTime lastCreated = 0;
    // Moves the lines of the finished set to the output. It runs at each change of set and once
    // more after the loop, without which the last set would be lost.
    auto finishSet = [&] {
        output.insert(output.end(), set.begin(), set.end());
        set.clear();
    };
    // A database null shows as the word NULL, which tells it from an empty text.
    auto text = [&q](const char* field) {
        TVxFBField f = q.FieldByName(field);
        return f.IsNull() ? std::string("NULL") : HtmlEscaped(f.AsString());
    };
    for (; !q.Eof(); q.Next()) {
        const int setId = q.FieldByName("SET_ID").AsInteger();
        // Rows with set numbers 7, 7, 8 give a heading at the first and the third row.
        if (setId != lastSet) {
            finishSet();
            set = {"<br>", "Set ID", std::to_string(setId), "<br>"};
            lastSet = setId;
        }
        const TDateTime created = q.FieldByName("CTIME").AsDateTime();
        // The time is written only when it differs from the previous row's, and this comparison
        // carries on across sets.
        if (created != lastCreated) {
            set.push_back(DateTimeToISO(created));
            set.push_back("<br>");
            lastCreated = created;
        }
        TVxFBField modified = q.FieldByName("MTIME");
        // A null MTIME, or one equal to CTIME, counts as an untouched entry.
        if (!modified.IsNull() && modified.AsDateTime() != created) {
            set.push_back("This change log entry was tampered with on");
            set.push_back(DateTimeToISO(modified.AsDateTime()));
            set.push_back("<br>");
        }
        const std::string operation = q.FieldByName("OPERATION").AsString();
        // Only the first letter decides. An empty operation becomes a blank, which matches no
        // case, so the row adds just its line break.
        const char kind = operation.empty() ? ' ' : operation[0];
        if (kind == 'D')
            set.push_back("Deleted the record");
        else if (kind == 'I')
            set.push_back("Created the record.");
        else if (kind == 'U')
            set.insert(set.end(), {"Changed field", text("FIELD_NAME"), "from", text("OLD_VALUE"), "to",
                                   text("NEW_VALUE")});
        set.push_back("<br>");
    }
    finishSet();
    q.Close();
    return Join(output);
}

// Copies the text between tags and puts each expansion in place of its tag. For "a<#X>b" the tag
// runs from 1 to 4, "a" is copied, X expands to nothing and the scan resumes at 5, giving "ab".
// Expansions go straight to `out` and are not searched again, so a logged "<#" cannot start a tag.
std::string TPdgChangeLog::ExpandTags(const std::string& page, TPdmList* list)
{
    std::string out;
    std::size_t at = 0;
    for (std::size_t open; (open = page.find("<#", at)) != std::string::npos;) {
        const std::size_t close = page.find('>', open);
        // A tag that is never closed is left in the page as plain text, by way of the final
        // append.
        if (close == std::string::npos) break;
        out += page.substr(at, open - at);
        // Splitting at white space means a parameter value can hold no spaces, and no ">" either,
        // since that ends the tag.
        std::istringstream words(page.substr(open + 2, close - open - 2));
        std::string name, word;
        words >> name;
        std::vector<std::string> params;
        while (words >> word) params.push_back(word);
        out += ExpandTag(name, params, list);
        at = close + 1;
    }
    return out + page.substr(at);
}

std::string TPdgChangeLog::PageText() const
{
    std::string page = kTemplate;
    const std::string id = std::to_string(AddressID);
    // Must happen before the tags are expanded, because they take the number as their ID=
    // parameter. The loop ends because digits never form a new {ID}.
    for (std::size_t at; (at = page.find("{ID}")) != std::string::npos;) page.replace(at, 4, id);
    return ExpandTags(page, List ? List : dmList);
}

void TPdgChangeLog::RenderPage()
{
    const std::string page = PageText();
    // The unnamed stream is closed at the end of this statement, so the whole page is written
    // before the browser loads it.
    std::ofstream(pageFile_, std::ios::binary) << page;
    // The type is given outright because the .tmp ending does not mark the file as HTML.
    Browser->setSource(QUrl::fromLocalFile(QString::fromStdString(pageFile_)), QTextDocument::HtmlResource);
    Browser->setFocus();
}

void TPdgChangeLog::DeletePageFile()
{
    if (!pageFile_.empty()) std::remove(pageFile_.c_str());
    // With the name cleared, a second call does nothing.
    pageFile_.clear();
}

void TPdgChangeLog::FormActivate()
{
    TPVxDialog::FormActivate();
    // The old file has to go before the name is replaced, or nothing would remember it for
    // deletion. Each activation thus reads the log anew.
    DeletePageFile();
    pageFile_ = GetUniqueTempFileName(".tmp");
    RenderPage();
}

void TPdgChangeLog::FormClose()
{
    TPVxDialog::FormClose();
    DeletePageFile();
}

int TPdgChangeLog::Execute()
{
    return exec();
}
