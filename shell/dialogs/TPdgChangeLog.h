// TPdgChangeLog: the audit trail of one subscriber record from the list's
// change-log table, shown as an HTML page. The page is a one-line template
// whose tags (<#Name param=value ...>) are expanded; every logged value is
// HTML-escaped, so a logged text never becomes markup.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QTextBrowser;
class TPdmList;

class TPdgChangeLog : public TPVxDialog {
public:
    explicit TPdgChangeLog(QWidget* parent = nullptr);
    ~TPdgChangeLog() override;

    int AddressID = 0;
    // The list whose log is shown; unset: the program's open list.
    TPdmList* List = nullptr;

    static const char* const kTemplate;

    // The template with {ID} replaced and its tags expanded.
    std::string PageText() const;
    // Expands every tag of `page`.
    static std::string ExpandTags(const std::string& page, TPdmList* list);
    // The lines of a #ChangeLog tag: the log of one record of one table.
    static std::string ChangeLogText(TPdmList& list, const std::string& table, int recordId);
    // Writes the page to a fresh temporary file and shows it.
    void RenderPage();
    void FormActivate() override;
    void FormClose() override;
    int Execute();

    const std::string& PageFile() const { return pageFile_; }
    QTextBrowser* Browser;

private:
    void DeletePageFile();
    std::string pageFile_;
};

// The one dialog of the run (set while it lives).
extern TPdgChangeLog* dgChangeLog;
