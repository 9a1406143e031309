/*
 * Asks for the weight, flags, customer reference and promotion of a marketing mail statement.
 * Execute fills the promotion list first, then either takes the record from settings or runs
 * Prepare, the dialog and ResultRecord, and finally reads the chosen promotion back. The promotion
 * travels beside the record, not in it. The combo box rows and SpecialPromotions().ActiveLines for
 * the stored statement date must stay in step, because the choice is turned back into its line by
 * position.
 */
#include "reports/gather/prompts/TPdgWeights3c.h"

#include "foundation/forms/TPVxDBTextEdit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "reports/engine/values/ReportText.h"
#include "reports/gather/prompts/TPdgWeights2c.h"
#include "reports/gather/prompts/PromptParts.h"
#include "reports/gather/prompts/WeightTexts.h"
#include "reports/gather/run/GatherSettings.h"
#include "session/seams/VxWindowSeams.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace vxui;

std::string Text(const TPVxDBTextEdit* edit) { return Trim(FromQt(edit->text())); }

}  // namespace

TPdgWeights3c::TPdgWeights3c(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgWeights3c");
    setWindowTitle("Marketing Mail Weights");
    gbWeight = new QGroupBox(this);
    gbWeight->setObjectName("gbWeight");
    auto* grid = new QGridLayout(gbWeight);
    Label3 = new QLabel("Weight (0.0000 lbs):", gbWeight);
    Label3->setObjectName("Label3");
    grid->addWidget(Label3, 0, 0);
    ed_weight = new TPVxDBTextEdit(gbWeight);
    ed_weight->setObjectName("ed_weight");
    grid->addWidget(ed_weight, 0, 1);
    mds_cb = new QCheckBox("Meets Deflection Standards?", gbWeight);
    mds_cb->setObjectName("mds_cb");
    grid->addWidget(mds_cb, 1, 0, 1, 2);
    RPN_cb = new QCheckBox("Repositionable Notes?", gbWeight);
    RPN_cb->setObjectName("RPN_cb");
    grid->addWidget(RPN_cb, 2, 0, 1, 2);
    Label1 = new QLabel("USPS Promotioins:", gbWeight);
    Label1->setObjectName("Label1");
    grid->addWidget(Label1, 3, 0);
    CB_USPS_Promotions = new QComboBox(gbWeight);
    CB_USPS_Promotions->setObjectName("CB_USPS_Promotions");
    CB_USPS_Promotions->addItem("None");
    grid->addWidget(CB_USPS_Promotions, 3, 1);
    Label2 = new QLabel("Customer Ref ID:", gbWeight);
    Label2->setObjectName("Label2");
    grid->addWidget(Label2, 4, 0);
    ed_custrefid = new TPVxDBTextEdit(gbWeight);
    ed_custrefid->setObjectName("ed_custrefid");
    grid->addWidget(ed_custrefid, 4, 1);
    gbWeight->setGeometry(8, 8, 370, 180);

    const TPromptButtons buttons = AddPromptButtons(*this, 196, [this] { actOKExecute(); }, [this] { actCancelExecute(); });
    actOK = buttons.actOK;
    actCancel = buttons.actCancel;
    bbtn_ok = buttons.bbtn_ok;
    bbtn_Cancel = buttons.bbtn_Cancel;
    SetDesignSize(390, 230);
}

void TPdgWeights3c::FillPromotions(const std::string& statementDate, const std::string& promotion)
{
    // ChosenPromotion asks for the active lines again and needs the same date to get the list that
    // filled the combo box.
    statementDate_ = statementDate;
    CB_USPS_Promotions->clear();
    CB_USPS_Promotions->addItem("None");
    // Row 0 is "None", so active line i stands in row i + 1. The name is the first 100 characters
    // of a line, trimmed.
    for (const std::string& line : SpecialPromotions().ActiveLines(statementDate))
        CB_USPS_Promotions->addItem(ToQt(Trim(line.substr(0, 100))));
    const int index = CB_USPS_Promotions->findText(ToQt(Trim(promotion.substr(0, 100))), Qt::MatchExactly);
    // findText gives -1 for a promotion that is not in the list, which falls back to "None".
    CB_USPS_Promotions->setCurrentIndex(index > 0 ? index : 0);
}

std::string TPdgWeights3c::PromotionInForce(const std::string& statementDate, const std::string& promotion)
{
    // Names are compared by their trimmed first 100 characters, so the argument may be a whole
    // promotion line or just its name. A blank name matches nothing, and the result is the whole
    // trimmed line.
    const std::string name = Trim(promotion.substr(0, 100));
    for (const std::string& line : SpecialPromotions().ActiveLines(statementDate))
        if (!name.empty() && Trim(line.substr(0, 100)) == name)
            return Trim(line);
    return "";
}

std::string TPdgWeights3c::UnattendedRecord()
{
    const std::string start = "0.2000 T F";
    const std::string keys = "List.Reports.Form3602.Default.";
    const std::string defaults = ConfigText(keys + "PieceWeight") + " " +
                                 FlagText(ConfigFlag(keys + "MeetsDeflectionStandards")) + " " +
                                 FlagText(ConfigFlag(keys + "UsesRepositionableNotes"));
    // Each flag is one character, so the lengths agree just when the piece weight setting has six
    // characters. A setting of "0.2" replaces the whole record with start, flags included. The
    // deflection flag comes before the notes flag here, the reverse of the periodical record.
    return defaults.size() == start.size() ? defaults : start;
}

void TPdgWeights3c::Prepare(const std::string& record, const std::string& caption, bool showExtras,
                            bool weightEditable, const std::string& fixedWeight, bool hasValues)
{
    // A blank record means there is no list to name, and the caption is then shown as the
    // statement date.
    gbWeight->setTitle(ToQt(!Trim(record).empty()
                                ? "List          " + Trim(RecordField(record, 1, 6)) + "   for: " + caption
                                : "Date of Statement: " + caption));
    ed_weight->setText(hasValues ? ToQt(StripLeadingZeros(Trim(RecordField(record, 8, 6)))) : QString());
    // "Base Weight:" appears only when weights come by route and the extras are hidden.
    Label3->setText(!InsertWeightsByRoute || showExtras ? "Weight:" : "Base Weight:");
    for (QWidget* w : std::initializer_list<QWidget*> {mds_cb, RPN_cb, ed_custrefid, Label2})
        w->setVisible(showExtras);
    mds_cb->setChecked(RecordFlag(record, 15));
    RPN_cb->setChecked(RecordFlag(record, 17));
    ed_weight->setEnabled(weightEditable);
    // A fixed weight replaces whatever the record supplied above, so this must come after the box
    // is filled.
    if (!weightEditable)
        ed_weight->setText(ToQt(Trim(fixedWeight)));
    ed_custrefid->setText(ToQt(Trim(RecordField(record, 19, 40))));
    ed_custrefid->setEnabled(true);
}

bool TPdgWeights3c::Execute(std::string& record, const std::string& caption, bool showExtras, bool unattended,
                            bool weightEditable, const std::string& fixedWeight, bool hasValues,
                            std::string& promotion, const std::string& statementDate)
{
    // Needed in unattended runs as well, because the promotion is read back from the combo box at
    // the end in either case.
    FillPromotions(statementDate, promotion);
    bool accepted = true;
    if (unattended) {
        record = UnattendedRecord();
    } else {
        // The input record has the list number in front, so its weight is at 8 and its flags at 15
        // and 17; the answer has them at 1, 8 and 10.
        Prepare(record, caption, showExtras, weightEditable, fixedWeight, hasValues);
        (weightEditable ? static_cast<QWidget*>(ed_weight) : mds_cb)->setFocus();
        CenterOn(this, MainForm());
        accepted = exec() == QDialog::Accepted;
        record = accepted ? ResultRecord() : std::string(kCancelledRecord);
    }
    // Set after a cancel too. The caller gets the full active line, or an empty text for "None" or
    // for a promotion no longer active on the statement date.
    promotion = ChosenPromotion();
    return accepted;
}

std::string TPdgWeights3c::ChosenPromotion() const
{
    const int index = CB_USPS_Promotions->currentIndex();
    const TVxLines active = SpecialPromotions().ActiveLines(statementDate_);
    // Row 2 gives active[1]. The upper bound guards against a list that is now shorter than when
    // the combo box was filled.
    return index > 0 && index - 1 < static_cast<int>(active.size()) ? Trim(active[static_cast<std::size_t>(index - 1)])
                                                                    : std::string();
}

std::string TPdgWeights3c::ResultRecord() const
{
    std::string weight = Text(ed_weight).substr(0, 6);
    // The typed weight is cut to six characters and filled with zeros on the left, so "0.25"
    // becomes "000.25"; Prepare strips such zeros when it shows a weight.
    weight = std::string(6 - weight.size(), '0') + weight;
    return weight + " " + FlagText(mds_cb->isChecked()) + " " + FlagText(RPN_cb->isChecked()) + " " +
           PadCut(Text(ed_custrefid), 40);
}

bool TPdgWeights3c::ValuesAccepted()
{
    // A fixed weight in the disabled box is checked like a typed one.
    const std::string text = Text(ed_weight);
    double w = 0;
    std::string error;
    if (text.empty())
        error = "Weight must be not be blank.";
    else if (!ReadNumber(text, w))
        error = "Input must be numeric.";
    else if (!(w > 0.0003) || !(w < 1))
        error = "Weight must be greater than 0.0003 and less than one pound.";
    // Both limits are exclusive, so 0.0003 and 1 are refused. The tests form a chain, so at most
    // one message is shown.
    if (error.empty())
        return true;
    MessageDlg(error, MsgDlgType::mtError, mbOK);
    return false;
}

void TPdgWeights3c::actOKExecute()
{
    // Accepting ends exec in Execute, which then builds the record from the boxes; a refused value
    // leaves the dialog open with its texts unchanged.
    if (ValuesAccepted())
        accept();
}

void TPdgWeights3c::actCancelExecute() { reject(); }

TPdgWeights3c& Weights3c()
{
    // The main window owns it and frees it with its other children.
    static QPointer<TPdgWeights3c> dialog;
    // Null on first use and again after the dialog has been deleted, so a new one is made in both
    // cases.
    if (!dialog)
        dialog = new TPdgWeights3c(MainWindowWidget());
    return *dialog;
}
