/*
 * Edits one rate on the current row of either the promo or the subscription rates data set.
 * FormShow copies the row into the widgets; after that, edits of the texts, the term unit and the
 * check boxes go through Store straight into the row, while the two delivery lists wait for OK.
 * dataChange judges the texts with Validate to switch the OK button and rearranges the term boxes.
 * actOKExecute posts the row, and FormClose cancels whatever is still being edited. PromoRates,
 * ReadOnly and ConfigValue must be set before the dialog is shown, because FormShow reads them.
 */
#include "listconfig/tables/TPdgConfigureRate.h"

#include "base/Currency.h"
#include "foundation/data/TVxDataSource.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/TPdmRates.h"
#include "platform/python/VxVariant.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The three day tables and days_ share one index, 0 for Sunday to 6 for Saturday, so an entry
// moved in one must move in the others.
constexpr const char* kDayKeys[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kDayColumns[] = {"DAY_SUN", "DAY_MON", "DAY_TUE", "DAY_WED", "DAY_THU", "DAY_FRI", "DAY_SAT"};
constexpr const char* kDayCaptions[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by TermPart, so the order must stay Name, Length, Amount, Tax.
constexpr const char* kTermColumns[] = {"TERM_NAME_", "TERM_LENGTH_", "TERM_RATE_", "TERM_TAX_"};

// Tells Store how to convert a typed text before it goes into the row.
enum Kind { Text, Number, Money };

// A closed or empty data set and a null column all read as an empty string, so callers can load
// the widgets without testing for a row first.
std::string TextOf(TVxFBDataSet& rows, const std::string& field)
{
    if (!rows.Active() || rows.IsEmpty()) return {};
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

// Terms count from 1 in the column names: part 2 of term 3 gives "TERM_RATE_3".
std::string Column(int part, int term) { return kTermColumns[part] + std::to_string(term); }

}  // namespace

TPdgConfigureRate::TPdgConfigureRate(TPdmRates& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgConfigureRate");
    setWindowTitle("Configure Rate");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below

    gbName_ = new QGroupBox("Rate &Name and Description", this);
    auto* nameForm = new QFormLayout(gbName_);
    teRateName_ = new QLineEdit(gbName_);
    teRateName_->setObjectName("teRateName");
    teRateName_->setMaxLength(15);
    teDescription_ = new QLineEdit(gbName_);
    teDescription_->setObjectName("teDescription");
    teDescription_->setMaxLength(64);
    lcbTermUnit_ = new QComboBox(gbName_);
    lcbTermUnit_->setObjectName("DBLookupComboBox1");
    // The unit's key travels as the item's data; FormShow finds the item by it and the activated
    // handler stores it.
    for (const auto& [key, plural] : data_.TermUnitPlurals) lcbTermUnit_->addItem(vxui::ToQt(plural), key);
    nameForm->addRow("Name:", teRateName_);
    nameForm->addRow("Description:", teDescription_);
    nameForm->addRow("Term Unit:", lcbTermUnit_);
    layout->addWidget(gbName_, 0, 0, 1, 2);

    auto* termsLayout = new QVBoxLayout;
    for (int n = 1; n <= 4; ++n) {
        // Terms are numbered 1 to 4 in captions, columns and method arguments, but sit at 0 to 3
        // in terms_.
        TTermBox& term = terms_[n - 1];
        term.box = new QGroupBox(vxui::ToQt("Term &" + std::to_string(n)), this);
        term.box->setObjectName(vxui::ToQt("gbTerm" + std::to_string(n)));
        auto* row = new QHBoxLayout(term.box);
        const char* captions[] = {"Name:", "Months:", "Amount:", "Tax:"};
        for (int part = 0; part < 4; ++part) {
            auto* label = new QLabel(captions[part], term.box);
            auto* edit = new QLineEdit(term.box);
            edit->setObjectName(vxui::ToQt("te" + Column(part, n)));
            if (part == Name) edit->setMaxLength(15);
            if (part == Length) {
                // At most four digits, or nothing, can be typed, so the later conversion to int
                // stays within 0 to 9999.
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,4}"), edit));
                term.lengthLabel = label;
            }
            term.edits[part] = edit;
            row->addWidget(label);
            row->addWidget(edit);
            // textEdited fires for typing but not for setText, so loading a term does not write it
            // back. The row is updated first, then the whole rate is judged again.
            QObject::connect(edit, &QLineEdit::textEdited, this, [this, n, part](const QString& text) {
                Store(Column(part, n), vxui::FromQt(text), part == Name ? Text : part == Length ? Number : Money);
                dataChange();
            });
        }
        auto* remove = new QPushButton("X", term.box);
        remove->setObjectName(vxui::ToQt("actDelTerm" + std::to_string(n)));
        row->addWidget(remove);
        QObject::connect(remove, &QPushButton::clicked, this, [this, n] { DelTerm(n); });
        termsLayout->addWidget(term.box);
        if (n < 4) {
            auto* swap = new QPushButton("^v", this);
            swap->setObjectName(vxui::ToQt("actSwapTerms" + std::to_string(n) + "and" + std::to_string(n + 1)));
            termsLayout->addWidget(swap, 0, Qt::AlignRight);
            // The button exists only for terms 1 to 3, which keeps the term after it, first + 1,
            // within the four terms.
            QObject::connect(swap, &QPushButton::clicked, this, [this, n] { SwapTerms(n); });
        }
    }
    btnAddTerm_ = new QPushButton("Add This Term", this);
    btnAddTerm_->setObjectName("actAddTerm");
    termsLayout->addWidget(btnAddTerm_);
    layout->addLayout(termsLayout, 1, 0, 1, 2);

    gbDays_ = new QGroupBox("Rate Applies to:", this);
    auto* dayRow = new QHBoxLayout(gbDays_);
    for (int day = 0; day < 7; ++day) {
        days_[day] = new QCheckBox(kDayCaptions[day], gbDays_);
        dayRow->addWidget(days_[day]);
        // clicked is not emitted by setChecked, so FormShow can set the boxes without changing the
        // row.
        QObject::connect(days_[day], &QCheckBox::clicked, this,
                         [this, day](bool on) { Store(kDayColumns[day], on ? "T" : "F", Text); });
    }
    layout->addWidget(gbDays_, 2, 0, 1, 2);
    gbOptions_ = new QGroupBox("O&ptions", this);
    auto* options = new QVBoxLayout(gbOptions_);
    cbPaid_ = new QCheckBox("Count rate as paid on Form PS-3526 Statement of Ownership", gbOptions_);
    cbWebPay_ = new QCheckBox("Export to Vextorial &Web Pay", gbOptions_);
    options->addWidget(cbPaid_);
    options->addWidget(cbWebPay_);
    QObject::connect(cbPaid_, &QCheckBox::clicked, this, [this](bool on) { Store("PAID", on ? "T" : "F", Text); });
    QObject::connect(cbWebPay_, &QCheckBox::clicked, this,
                     [this](bool on) { Store("WEBPAY_EXPORT", on ? "T" : "F", Text); });
    layout->addWidget(gbOptions_, 3, 0);
    gbDelivery_ = new QGroupBox("Delivery Types:", this);
    auto* delivery = new QFormLayout(gbDelivery_);
    lcbPrint_ = new QComboBox(gbDelivery_);
    lcbDigital_ = new QComboBox(gbDelivery_);
    delivery->addRow("Print Delivery:", lcbPrint_);
    delivery->addRow("Digital Delivery:", lcbDigital_);
    layout->addWidget(gbDelivery_, 3, 1);

    btnOK_ = new QPushButton("&OK", this);
    btnOK_->setObjectName("actOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 4, 0, 1, 2);

    QObject::connect(teRateName_, &QLineEdit::textEdited, this, [this](const QString& text) {
        Store("RATE_NAME", vxui::FromQt(text), Text);
        dataChange();
    });
    QObject::connect(teDescription_, &QLineEdit::textEdited, this,
                     [this](const QString& text) { Store("DESCRIPTION", vxui::FromQt(text), Text); });
    // No dataChange call is needed here, because UpdateTermUnitLabels ends with one.
    QObject::connect(lcbTermUnit_, &QComboBox::activated, this, [this] {
        Store("TERM_UNIT_ID", std::to_string(lcbTermUnit_->currentData().toInt()), Number);
        UpdateTermUnitLabels();
    });
    // A delivery choice is not stored yet. actOKExecute compares the list with the index first
    // shown and writes the column only then.
    QObject::connect(lcbPrint_, &QComboBox::activated, this, [this] { dataChange(); });
    QObject::connect(lcbDigital_, &QComboBox::activated, this, [this] { dataChange(); });
    QObject::connect(btnAddTerm_, &QPushButton::clicked, this, [this] { actAddTermExecute(); });
    QObject::connect(btnOK_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(720, 640);
}

// Row access goes through here, so PromoRates must not change while the dialog is open, or an edit
// begun in one data set would be left behind in the other.
TVxFBDataSet& TPdgConfigureRate::Rates() { return PromoRates ? data_.fdsPromoRates : data_.fdsSubscriptionRates; }

// An unset callback and an empty or null value all count as false.
bool TPdgConfigureRate::ConfigBool(const std::string& key)
{
    if (!ConfigValue) return false;
    const TVxVariant value = ConfigValue(key);
    return !(value.IsEmpty() || value.IsNull()) && value.AsBoolean();
}

void TPdgConfigureRate::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

// Writes one widget's text into the current row, opening the row for editing on the first change.
// Nothing happens while the widgets are being filled, in read-only mode or without a row. A text
// that is blank after trimming clears the column to null, whatever its kind.
void TPdgConfigureRate::Store(const std::string& field, const std::string& text, int kind)
{
    if (filling_ || ReadOnly) return;
    TVxFBDataSet& rates = Rates();
    if (!rates.Active() || rates.IsEmpty()) return;
    if (!RowBeingEdited(rates)) rates.Edit();
    VxDataSetChanged(rates);
    auto column = rates.FieldByName(field);
    const std::string trimmed = vxui::FromQt(vxui::ToQt(text).trimmed());
    if (trimmed.empty()) {
        column.Clear();
    } else if (kind == Number) {
        column.SetAsInteger(std::atoi(trimmed.c_str()));
    } else if (kind == Money) {
        // Text that is no amount stays out of the row; the check keeps OK off.
        try {
            column.SetAsCurrency(Currency::FromString(trimmed));
        } catch (const std::exception&) {
        }
    } else {
        // Text is kept as typed, outer spaces included; actOKExecute trims the string fields just
        // before posting.
        column.SetAsString(text);
    }
}

// Loads the dialog from the row. filling_ stays set while the widgets change so that neither Store
// nor dataChange acts on a half-filled dialog.
void TPdgConfigureRate::FormShow()
{
    filling_ = true;
    for (int n = 2; n <= 4; ++n) terms_[n - 1].box->setVisible(false);
    btnAddTerm_->setVisible(false);
    for (QWidget* group : {static_cast<QWidget*>(gbOptions_), static_cast<QWidget*>(gbName_)})
        group->setEnabled(!ReadOnly);
    for (const TTermBox& term : terms_) term.box->setEnabled(!ReadOnly);
    cbWebPay_->setVisible(!ReadOnly && !PromoRates);
    cbWebPay_->setEnabled(!ReadOnly && !PromoRates);
    // Days can be chosen only for a list whose frequency is "D".
    const bool daily = ConfigValue && ConfigValue("List.Newspaper.Schedule.Frequency").AsString() == "D";
    gbDays_->setEnabled(!ReadOnly && daily);
    for (int day = 0; day < 7; ++day) {
        // Within a daily list a day also needs its own configuration key. A disabled box still
        // shows what the row holds.
        days_[day]->setEnabled(gbDays_->isEnabled() &&
                               ConfigBool(std::string("List.Newspaper.Schedule.Days.") + kDayKeys[day]));
        days_[day]->setChecked(TextOf(Rates(), kDayColumns[day]) == "T");
    }
    TVxFBDataSet& rates = Rates();
    teRateName_->setText(vxui::ToQt(TextOf(rates, "RATE_NAME")));
    teDescription_->setText(vxui::ToQt(TextOf(rates, "DESCRIPTION")));
    const std::string unit = TextOf(rates, "TERM_UNIT_ID");
    // A null unit, or a key the list does not know, leaves the list with no selection.
    lcbTermUnit_->setCurrentIndex(unit.empty() ? -1 : lcbTermUnit_->findData(std::stoi(unit)));
    cbPaid_->setChecked(TextOf(rates, "PAID") == "T");
    cbWebPay_->setChecked(TextOf(rates, "WEBPAY_EXPORT") == "T");
    LoadTerms(1);
    gbDelivery_->setEnabled(!PromoRates && !ReadOnly);
    // For promo rates both lists stay empty and actOKExecute passes over them.
    if (!PromoRates) {
        FillDeliveryList(lcbPrint_, false, "DELIVERY_TYPE_ID");
        FillDeliveryList(lcbDigital_, true, "E_DELIVERY_TYPE_ID");
    }
    // Remembered after filling, as the mark against which OK and ChangesStoredRate detect a new
    // choice.
    printShown_ = lcbPrint_->currentIndex();
    digitalShown_ = lcbDigital_->currentIndex();
    // Must be cleared before the next call: it ends in dataChange, which returns at once while
    // filling_ is set and would leave the OK button unjudged.
    filling_ = false;
    UpdateTermUnitLabels();
    UpdateTermBoxes(false);
    if (teRateName_->isEnabled()) teRateName_->setFocus();
}

// Fills a list with "Any" under key 0, which OK turns into a null column, followed by the delivery
// types. In the print list the type described as "Electronic" reads "None" but keeps its key.
void TPdgConfigureRate::FillDeliveryList(QComboBox* list, bool electronic, const char* field)
{
    list->clear();
    list->addItem("Any", 0);
    for (const TDeliveryTypeChoice& type : data_.DeliveryTypes(electronic))
        list->addItem(vxui::ToQt(!electronic && type.description == "Electronic" ? "None" : type.description), type.key);
    const std::string key = TextOf(Rates(), field);
    const int index = key.empty() ? 0 : list->findData(std::stoi(key));
    // A stored key missing from the list is shown as "Any". Since that index is also the one
    // remembered, OK leaves the stored key alone unless the user picks something else.
    list->setCurrentIndex(index < 0 ? 0 : index);
}

// Reloads the terms from the given one to the fourth out of the row. Amount and tax get two
// decimals, so 12.5 appears as 12.50.
void TPdgConfigureRate::LoadTerms(int from)
{
    const bool wasFilling = filling_;
    filling_ = true;
    TVxFBDataSet& rates = Rates();
    for (int n = from; n <= 4; ++n)
        for (int part = 0; part < 4; ++part) {
            std::string text = TextOf(rates, Column(part, n));
            if ((part == Amount || part == Tax) && !text.empty()) text = Currency::FromString(text).ToFixed(2);
            terms_[n - 1].edits[part]->setText(vxui::ToQt(text));
        }
    // Restored rather than cleared, because FormShow calls this in the middle of its own filling
    // and still needs the guard afterwards.
    filling_ = wasFilling;
}

void TPdgConfigureRate::UpdateTermUnitLabels()
{
    for (const TTermBox& term : terms_) term.lengthLabel->setText(lcbTermUnit_->currentText() + ":");
    dataChange();
}

// Reads the edits, not the row, so an amount that Store could not convert is still seen and judged
// by Validate.
TTermText TPdgConfigureRate::TermTexts(int term) const
{
    const auto& edits = terms_[term - 1].edits;
    return {vxui::FromQt(edits[Name]->text()), vxui::FromQt(edits[Length]->text()),
            vxui::FromQt(edits[Amount]->text()), vxui::FromQt(edits[Tax]->text())};
}

// Needs a rate name and a valid first term; terms 2 to 4 may each be blank or valid. This is more
// than a test: it can open a warning box, and dataChange runs it after edits.
bool TPdgConfigureRate::Validate()
{
    bool valid = !teRateName_->text().trimmed().isEmpty();
    if (!PromoRates && TextOf(Rates(), "RATE_TYPE_ID") == "2") {
        // Blank lengths are passed over, and the loop stops at the first unsuitable length so that
        // one check gives one message.
        for (const TTermBox& term : terms_) {
            const QString length = term.edits[Length]->text().trimmed();
            if (length.isEmpty() || IsAutopayTermLength(data_.AutopayLengths, length.toInt())) continue;
            vxui::MessageDlg(AutopayLengthsMessage(data_.AutopayLengths), vxui::MsgDlgType::mtWarning, vxui::mbOK,
                             this);
            valid = false;
            break;
        }
    }
    valid = valid && TermValid(TermTexts(1));
    for (int n = 2; n <= 4; ++n) valid = valid && (TermBlank(TermTexts(n)) || TermValid(TermTexts(n)));
    return valid;
}

void TPdgConfigureRate::dataChange()
{
    if (filling_) return;
    // Only a valid rate can be confirmed, whatever else changed.
    btnOK_->setEnabled(!ReadOnly && Validate());
    UpdateTermBoxes(false);
}

// Without add, shows the filled boxes among terms 2 to 4 and puts the add button where the first
// hidden one would be. With terms 1 and 2 filled, firstHidden becomes 3 and the button goes to box
// 3. With add, box 3 is shown instead and the button stays hidden. With all four filled,
// firstHidden stays 0 and there is no button.
void TPdgConfigureRate::UpdateTermBoxes(bool add)
{
    btnAddTerm_->setVisible(false);
    int firstHidden = 0;
    for (int n = 2; n <= 4; ++n) {
        const bool blank = TermBlank(TermTexts(n));
        QGroupBox* box = terms_[n - 1].box;
        if (add && blank && firstHidden == 0 && !box->isVisible()) {
            box->setVisible(true);
            firstHidden = -1;  // "add" shows one box and no button
            continue;
        }
        // A box revealed by the button but left blank is hidden again by the next dataChange.
        if (!add) box->setVisible(!blank);
        if (!box->isVisible() && firstHidden == 0) firstHidden = n;
    }
    if (!add && firstHidden > 0 && !ReadOnly) {
        const QPoint corner = terms_[firstHidden - 1].box->pos();
        btnAddTerm_->move(corner.x() + 8, corner.y() - 6);
        btnAddTerm_->setVisible(true);
    }
}

void TPdgConfigureRate::actAddTermExecute() { UpdateTermBoxes(true); }

// Exchanges a term with the one after it, column by column, within the row.
void TPdgConfigureRate::SwapTerms(int first)
{
    TVxFBDataSet& rates = Rates();
    if (ReadOnly || !rates.Active() || rates.IsEmpty()) return;
    if (!RowBeingEdited(rates)) rates.Edit();
    VxDataSetChanged(rates);
    for (int part = 0; part < 4; ++part) {
        auto a = rates.FieldByName(Column(part, first)), b = rates.FieldByName(Column(part, first + 1));
        // Held by value, because the next line overwrites the column it came from.
        const TVxFBValue held = a.Value();
        a.SetValue(b.Value());
        b.SetValue(held);
    }
    // The edits still show the old order, and setting their text emits no textEdited, so the
    // reload and dataChange are called by hand.
    LoadTerms(first);
    dataChange();
}

void TPdgConfigureRate::DelTerm(int term)
{
    TVxFBDataSet& rates = Rates();
    if (ReadOnly || !rates.Active() || rates.IsEmpty()) return;
    if (!RowBeingEdited(rates)) rates.Edit();
    VxDataSetChanged(rates);
    // Closes the gap by moving later terms down: deleting term 2 copies 3 into 2 and 4 into 3,
    // then clears 4. The loop must run upwards so that each term is read before it is overwritten.
    for (int n = term; n <= 4; ++n)
        for (int part = 0; part < 4; ++part) {
            auto column = rates.FieldByName(Column(part, n));
            if (n < 4)
                column.SetValue(rates.FieldByName(Column(part, n + 1)).Value());
            else
                column.Clear();
        }
    LoadTerms(term);
    dataChange();
}

bool TPdgConfigureRate::actOKExecute()
{
    // The button's state carries the last verdict of dataChange, so a direct call cannot post a
    // rate that was refused.
    if (!btnOK_->isEnabled()) return false;
    TVxFBDataSet& rates = Rates();
    // Has to come before any Post, since ChangesStoredRate relies on the row still being in its
    // edit state. A refusal leaves the dialog open and the edits in place.
    if (HoldChangedRate && ChangesStoredRate() && !HoldChangedRate(rates.FieldByName("RATE_ID").AsInteger()))
        return false;
    auto post = [&rates] {
        TrimStringFields(rates);
        rates.Post();
    };
    if (RowBeingEdited(rates)) post();
    if (!PromoRates) {
        // Writes one delivery limit as its own edit and post, and only if the choice differs from
        // the one shown at the start.
        auto limit = [&](QComboBox* list, int shown, const char* field) {
            if (list->currentIndex() == shown) return;
            rates.Edit();
            VxDataSetChanged(rates);
            const int key = list->currentData().toInt();
            if (key == 0)
                rates.FieldByName(field).Clear();
            else
                rates.FieldByName(field).SetAsInteger(key);
            post();
        };
        limit(lcbPrint_, printShown_, "DELIVERY_TYPE_ID");
        limit(lcbDigital_, digitalShown_, "E_DELIVERY_TYPE_ID");
    }
    accept();
    return true;
}

// A row being inserted has no stored version to hold. A changed delivery list counts even when the
// row is not in edit, because its column is written only by OK.
bool TPdgConfigureRate::ChangesStoredRate()
{
    TVxFBDataSet& rates = Rates();
    if (rates.State() == TVxDataSetState::dsInsert) return false;
    return rates.State() == TVxDataSetState::dsEdit ||
           (!PromoRates && (lcbPrint_->currentIndex() != printShown_ || lcbDigital_->currentIndex() != digitalShown_));
}

void TPdgConfigureRate::actCancelExecute() { reject(); }

// Also drops unposted changes to an existing rate. After OK the row is already posted, so there is
// nothing to cancel.
void TPdgConfigureRate::FormClose()
{
    TPVxDialog::FormClose();
    // An added rate never posted leaves with its edit.
    if (RowBeingEdited(Rates())) Rates().Cancel();
}
