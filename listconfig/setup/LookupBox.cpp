/*
 * Fills a combo box from a lookup query, emptying it first so that a refill, or a missing
 * connection, leaves no old items behind.
 */
#include "listconfig/setup/LookupBox.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmProgram.h"

#include <QComboBox>

void FillLookupBox(QComboBox* box, const std::string& sql, bool textKeys)
{
    box->clear();
    if (!dmProgram || !dmProgram->dbcProgram.Connected()) return;
    TVxFBQuery query(dmProgram->dbcProgram, dmProgram->fbtProgram);
    query.SetSQL(sql);
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        const QString shown = vxui::ToQt(query.Fields(1).AsString());
        if (textKeys)
            box->addItem(shown, vxui::ToQt(query.Fields(0).AsString()).trimmed());
        else
            box->addItem(shown, query.Fields(0).AsInteger());
    }
    query.Close();
    // No item stays chosen, so a caller can tell "no choice" by index -1.
    box->setCurrentIndex(-1);
}
