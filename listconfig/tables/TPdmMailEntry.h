// TPdmMailEntry: the list's additional mail entry points (TBL_MAIL_ENTRY) in
// the editor's transaction ibtMailEntry. A point's form says which USPS
// forms the close makes for it: 1 PS Form 8125 only (both mail classes),
// 2 Periodicals with its own PS Form 3541, 3 Marketing Mail with its own
// PS Form 3602.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <map>
#include <string>

class TVxFBDatabase;

class TPdmMailEntry {
public:
    // `forms` and `types` are the program database's lookups of the form
    // and entry discount names (absent: the grid shows the numbers).
    TPdmMailEntry(TVxFBDatabase& db, TVxFBDataSet* forms, TVxFBDataSet* types);

    TVxFBTransaction ibtMailEntry;
    TVxFBDataSet fdsMailEntry;  // the points of the forms FORM_ONE and FORM_TWO
    std::map<int, std::string> MailingForms, MailEntryTypes;

    // The points of a mail class: its own form and form 1.
    void SelectForms(int formOne, int formTwo);
    std::string MailingFormName();    // of the current point
    std::string MailEntryTypeName();  // of the current point
};
