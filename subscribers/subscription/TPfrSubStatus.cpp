// The status panel (see TPfrSubStatus.h).
#include "subscribers/subscription/TPfrSubStatus.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/subscription/VxRecordControls.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Turns a subscriber row into one coloured line of text. The row comes either from the record
// being edited or from a fresh read by address id; both pass through FactsOf, which gathers
// columns, list settings and lookup texts into one set of facts. SubscriptionStatusLine derives
// text, colours and visibility from those facts, and ShowLine paints the result and keeps it in
// shown_.
const char* ColourName(TStatusColour colour)
{
    switch (colour) {
    case TStatusColour::White: return "white";
    case TStatusColour::Red: return "red";
    case TStatusColour::Green: return "green";
    case TStatusColour::Yellow: return "yellow";
    case TStatusColour::Black: return "black";
    case TStatusColour::Blue: return "blue";
    }
    // Reached only by a value outside the cases above, so the style sheet still gets a colour
    // name.
    return "white";
}

// The program database's text of a lookup field; empty when unknown.
std::string LookupText(const char* dataSet, const char* idField, const char* textField, const TVxFBField& id)
{
    // Null is tested before AsInteger, so a missing id is not looked up as if it were a number.
    return id.IsNull() ? std::string() : ProgramLookupText(dataSet, idField, textField, id.AsInteger());
}

// A null date becomes 0, so the facts carry a plain date with no null state.
TDateTime DateOrZero(const TVxFBField& field) { return field.IsNull() ? 0 : DateOf(field.AsDateTime()); }

// The facts of the status line from a subscriber row (a dataset or a query).
template <class Row> TSubscriptionFacts FactsOf(Row& r)
{
    // Row needs only FieldByName, which lets a dataset and a query share this code. A column read
    // here must also be in the select of ShowStatusOf.
    TSubscriptionFacts f;
    f.NewspaperType = GetConfigInt("List.Newspaper.Type");
    f.ShopperType = GetConfigInt("List.Shopper.Type");
    f.LastNPCloseDate = StrToDateLenient(GetConfigString("List.LastNPCloseIssueDate"));
    f.NpStatusId = r.FieldByName("NP_STATUS_ID").AsInteger();
    f.NpStatusText = LookupText("ibtNPStatus", "NP_STATUS_ID", "NP_STATUS", r.FieldByName("NP_STATUS_ID"));
    f.InitialStartDate = DateOrZero(r.FieldByName("INITIAL_START_DATE"));
    f.StopFlag = r.FieldByName("STOP_FLAG").AsFlag();
    f.Extend = r.FieldByName("EXTEND").AsFlag();
    f.ExtendTypeText = LookupText("ibtExtendType", "EXTEND_TYPE_ID", "EXTEND_TYPE", r.FieldByName("EXTEND_TYPE_ID"));
    f.LciNpStopFlag = r.FieldByName("LCI_NP_STOP_FLAG").AsFlag();
    f.LciShopperStopFlag = r.FieldByName("LCI_SHOPPER_STOP_FLAG").AsFlag();
    f.ShopperDeliveredById = r.FieldByName("SHOPPER_DELIVERED_BY_ID").AsInteger();
    f.ShopperStatusId = r.FieldByName("SHOPPER_STATUS_ID").AsInteger();
    f.ShopperStatusText =
        LookupText("ibtSHOPPERStatus", "SHOPPER_STATUS_ID", "SHOPPER_STATUS", r.FieldByName("SHOPPER_STATUS_ID"));
    return f;
}

}  // namespace

TPfrSubStatus::TPfrSubStatus(QWidget* parent) : QFrame(parent)
{
    // The style sheet in ShowLine selects the frame by this name; changed here alone, the panel
    // would lose its background colour.
    setObjectName("frSubStatus");
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    lblStatus_->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblStatus_);
    ShowLine({});
}

void TPfrSubStatus::ShowStatus(TvxLogger* logger)
{
    ShowFacts(FactsOf(PdmEditAddress->dataset()), logger);
}

void TPfrSubStatus::ShowStatusOf(int addressId, TvxLogger* logger)
{
    TVxFBTransaction tr(dmList->dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(dmList->dbcList, tr);
    q.SetSQL("select NP_STATUS_ID, INITIAL_START_DATE, STOP_FLAG, EXTEND, EXTEND_TYPE_ID, LCI_NP_STOP_FLAG, "
             "LCI_SHOPPER_STOP_FLAG, SHOPPER_DELIVERED_BY_ID, SHOPPER_STATUS_ID from TBL_ADDRESS "
             "where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    // With no row for the id the panel is hidden, so the line of an earlier subscriber does not
    // stay on view.
    if (q.Eof()) {
        ClearStatus();
        return;
    }
    // The facts are taken while the cursor is still on the row, before the query is closed.
    const TSubscriptionFacts facts = FactsOf(q);
    q.Close();
    tr.Commit();
    ShowFacts(facts, logger);
}

void TPfrSubStatus::ShowFacts(const TSubscriptionFacts& facts, TvxLogger* logger)
{
    ShowLine(SubscriptionStatusLine(facts));
    // ShowLine has already stored the line, so the log gets the new text, even when the line is
    // not visible. A null logger skips logging.
    if (logger) logger->Info("SubStatus: " + shown_.Text);
}

void TPfrSubStatus::ShowLine(const TSubscriptionStatusLine& line)
{
    shown_ = line;
    // The background is tied to the object name because QLabel is itself a QFrame, and a bare
    // QFrame rule would match the label too. A Red panel with a White font gives
    // "background-color: red" and "color: white".
    setStyleSheet(QString("QFrame#frSubStatus { background-color: %1; } QLabel { color: %2; }")
                      .arg(ColourName(line.Panel), ColourName(line.Font)));
    lblStatus_->setText(vxui::ToQt(line.Text));
    setVisible(line.Visible);
}

void TPfrSubStatus::ClearStatus()
{
    // Only the flag changes, to agree with the hidden widget; Shown() still returns the earlier
    // text and colours.
    shown_.Visible = false;
    hide();
}

std::string TPfrSubStatus::LabelText() const { return vxui::FromQt(lblStatus_->text()); }
