// The status panel (see TPfrSubStatus.h).
#include "subscribers/subscription/TPfrSubStatus.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/QtText.h"
#include "shell/TPdmList.h"
#include "shell/TPdmProgram.h"
#include "shell/VxMainConfig.h"
#include "subscribers/record/TPdmEditAddress.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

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
    return "white";
}

// The program database's text of a lookup id; empty when unknown.
std::string LookupText(const char* dataSet, const char* idField, const char* textField, const TVxFBField& id)
{
    if (!dmProgram || id.IsNull()) return {};
    TVxFBDataSet& ds = dmProgram->DataSet(dataSet);
    if (!ds.Active()) ds.Open();
    return ds.Locate(idField, TVxFBValue::FromInt(id.AsInteger())) ? ds.FieldByName(textField).AsString()
                                                                     : std::string();
}

TDateTime DateOrZero(const TVxFBField& field) { return field.IsNull() ? 0 : DateOf(field.AsDateTime()); }

}  // namespace

TPfrSubStatus::TPfrSubStatus(QWidget* parent) : QFrame(parent)
{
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
    TVxFBDataSet& r = PdmEditAddress->dataset();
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
    ShowLine(SubscriptionStatusLine(f));
    if (logger) logger->Info("SubStatus: " + shown_.Text);
}

void TPfrSubStatus::ShowLine(const TSubscriptionStatusLine& line)
{
    shown_ = line;
    setStyleSheet(QString("QFrame#frSubStatus { background-color: %1; } QLabel { color: %2; }")
                      .arg(ColourName(line.Panel), ColourName(line.Font)));
    lblStatus_->setText(vxui::ToQt(line.Text));
    setVisible(line.Visible);
}

void TPfrSubStatus::ClearStatus()
{
    shown_.Visible = false;
    hide();
}

std::string TPfrSubStatus::LabelText() const { return vxui::FromQt(lblStatus_->text()); }
