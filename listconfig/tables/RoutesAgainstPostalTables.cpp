/*
 * Walks the saturation table ZIP by ZIP and strikes each route it finds off the carrier routes the
 * postal tables give for that ZIP. Routes without a match go to one list. What is left of the
 * postal routes goes to the other, but only for a ZIP that had such a miss. The check then makes
 * one message of both lists, logs it and shows it when somebody is there to read it.
 */
#include "listconfig/tables/RoutesAgainstPostalTables.h"

#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "presort/core/VxPostalTables.h"

#include <algorithm>

namespace {

// A ZIP Code whose table routes are all known reports nothing of its other
// postal routes; one that has an unknown route lists the postal routes left.
void CloseZip(const std::string& zip, bool marked, const std::vector<std::string>& postalLeft,
              TRouteTableDifferences& differences)
{
    if (!marked) return;
    for (const std::string& route : postalLeft)
        if (route != "G000") differences.notInRouteTable.push_back(zip + " " + route);
}

void AddSection(std::string& message, const char* title, const std::vector<std::string>& entries)
{
    if (entries.empty()) return;
    // The previous section already ends with a line break, so this second one leaves an empty line
    // between the two.
    if (!message.empty()) message += "\r\n";
    message += title;
    for (const std::string& entry : entries) message += "\r\n     " + entry;
    message += "\r\n";
}

}  // namespace

std::string TRouteTableDifferences::Message() const
{
    std::string message;
    AddSection(message,
               "The following routes are in your shopper route saturation table and are not in the current "
               "postal tables:",
               notInPostalTables);
    AddSection(message,
               "The following routes are in the current postal tables and are not in your shopper route "
               "saturation table:",
               notInRouteTable);
    return message;
}

TRouteTableDifferences CompareRoutesWithPostalTables(TVxFBDatabase& db, TVxFBTransaction& tr,
                                                     const TVxPostalTables& tables)
{
    TRouteTableDifferences differences;
    TVxFBQuery rows(db, tr);
    // The sort order is needed for more than display: a group is closed when the ZIP changes, so
    // the rows of one ZIP must stand together.
    rows.SetSQL("select ZIP_5DIGIT, CARRT from TBL_SAT_SAMP_BUNDLE order by ZIP_5DIGIT, CARRT");
    std::string zip;
    bool marked = false;
    std::vector<std::string> postal;
    bool first = true;
    for (rows.ExecQuery(); !rows.Eof(); rows.Next()) {
        const std::string rowZip = rows.FieldByName("ZIP_5DIGIT").AsString();
        const std::string route = rows.FieldByName("CARRT").AsString();
        if (first || rowZip != zip) {
            if (!first) CloseZip(zip, marked, postal, differences);
            first = false;
            zip = rowZip;
            marked = false;
            postal = tables.GetCarrierRoutes(zip);
        }
        // If the postal tables give C001, C002 and C003 and the table holds C001 and C009, C001 is
        // erased, C009 is reported and marks the ZIP, and CloseZip then lists C002 and C003.
        const auto found = std::find(postal.begin(), postal.end(), route);
        if (found == postal.end()) {
            differences.notInPostalTables.push_back(zip + " " + route);
            marked = true;
        } else {
            postal.erase(found);
        }
    }
    // The last ZIP has no following row to close it. An empty table never opened a group, so there
    // is nothing to close.
    if (!first) CloseZip(zip, marked, postal, differences);
    rows.Close();
    return differences;
}

bool CheckRoutesAgainstPostalTables(TVxFBDatabase& db, TVxFBTransaction& tr, const TVxPostalTables& tables,
                                    const std::string& prompt,
                                    const std::function<void(const std::string&)>& logWarning, QWidget* owner)
{
    const std::string message = CompareRoutesWithPostalTables(db, tr, tables).Message();
    if (message.empty()) return false;
    // Logging comes before the unattended test, so a run without a user still leaves a record of
    // the differences.
    if (logWarning) logWarning(message);
    if (TPVxUserData().IsUnattended()) return false;
    if (prompt.empty()) {
        vxui::MessageDlg(message, vxui::MsgDlgType::mtWarning, vxui::mbOK, owner);
        return false;
    }
    return vxui::MessageDlg(message + "\r\n" + prompt, vxui::MsgDlgType::mtWarning, vxui::mbOK | vxui::mbCancel,
                            owner) == vxui::mrCancel;
}
