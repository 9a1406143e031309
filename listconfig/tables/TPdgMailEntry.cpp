/*
 * Edits a list's additional mail entry points: a list dialog adds, edits and removes them, and a
 * detail dialog works on the current row of the shared fdsMailEntry dataset. A user's change in
 * the detail goes through Store into the row at once, and the Update methods then work out what is
 * shown and enabled, sometimes storing further columns. OK checks and posts the row; Cancel drops
 * the unposted edit. Defaults must be set before either dialog is shown, since form numbers and
 * fallback labels come from it. The list hands its own Defaults to the detail dialogs it opens.
 */
#include "listconfig/tables/TPdgMailEntry.h"

#include "foundation/data/TVxDataSource.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/setup/TPdgListSetup.h"
#include "listconfig/tables/TPdmMailEntry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cctype>
#include <cmath>

namespace {

// A closed dataset, an empty one and a null column all give an empty string, so callers need no
// checks of their own but cannot tell these cases apart.
std::string TextOf(TVxFBDataSet& rows, const std::string& field)
{
    if (!rows.Active() || rows.IsEmpty()) return {};
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

// Empty text passes, so a caller that needs a value must test the length as well. The unsigned
// char keeps bytes above 127 from reaching isdigit as negative numbers.
bool AllDigits(const std::string& text)
{
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

// Exactly six characters, digits or capitals: "AB1234" passes, while "ab1234" and "AB123" fail.
// Empty text fails too, so FieldProblem skips blank keys first.
bool LocaleKey(const std::string& text)
{
    if (text.size() != 6) return false;
    for (unsigned char c : text)
        if (!std::isdigit(c) && !std::isupper(c)) return false;
    return true;
}

// Columns holding whole numbers and the one holding a weight.
bool IntegerColumn(const std::string& field)
{
    // Store writes these as integers. A new count column has to be added here, or it would be
    // stored as text.
    return field == "SACK_COUNT" || field == "BUNDLE_COUNT" || field == "TRAY_COUNT" || field == "PALLET_COUNT";
}

// The limits and messages of one count column; FieldProblem checks against them and AddMailEntry
// takes its starting values from them.
struct TCountRule {
    const char* field;
    const char* autoField;  // none for the tub count
    // Both the smallest count accepted and the count a new row starts with, so a fresh row passes
    // its own check.
    int least;
    const char* under;
    const char* over;
};

// The order decides which message appears when several counts are wrong, since FieldProblem stops
// at the first.
constexpr TCountRule kCountRules[] = {
    {"SACK_COUNT", "AUTO_SACK_COUNT", 24, "Max papers per sack must be at least 24", "Max papers per sack must be under 1,000"},
    {"BUNDLE_COUNT", "AUTO_BUNDLE_COUNT", 6, "Max papers per bundle must be at least 6", "Max papers per bundle must be under 1,000"},
    {"TRAY_COUNT", nullptr, 24, "Max papers per tub must be at least 24", "Max papers per tub most be under 1,000"},
    {"PALLET_COUNT", "AUTO_PALLET_COUNT", 24, "Max papers per pallet must be at least 24", "Max papers per pallet must be under 1,000"},
};

// The same columns that have checkboxes in the detail dialog. AddMailEntry sets them all on a new
// row, so a new checkbox needs its column here too; otherwise it starts as null, which reads as
// unticked.
constexpr const char* kYesNoColumns[] = {"USE_DEFAULT_POE",   "USE_DEFAULT_VALUES", "AUTO_SACK_COUNT",
                                         "AUTO_BUNDLE_COUNT", "AUTO_PALLET_COUNT",  "CREATE_POSTAGE_FORM",
                                         "CREATE_FORM_8125",  "USE_VERIFICATION_LOCATION", "USE_CUSTOM_EDITION"};

}  // namespace

// ---------------------------------------------------------------- detail dialog

TPdgMailEntryDetail::TPdgMailEntryDetail(TPdmMailEntry& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgMailEntryDetail");
    setWindowTitle("Additional Mail Entry Details");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    gbPoint_ = new QGroupBox(this);
    auto* pointLayout = new QVBoxLayout(gbPoint_);
    pages_ = new QTabWidget(gbPoint_);
    pointLayout->addWidget(pages_);
    layout->addWidget(gbPoint_);
    // The order of the calls fixes the tab indexes: 0 verification, 1 entry, 2 sort options.
    // actOKExecute jumps to pages by these numbers.
    auto page = [this](const char* caption) {
        auto* widget = new QWidget(pages_);
        pages_->addTab(widget, caption);
        return new QVBoxLayout(widget);
    };
    // Registers the box in groups_ under its object name, by which the Update methods show and
    // hide it.
    auto group = [this](QVBoxLayout* into, const char* name, const char* caption) {
        auto* box = new QGroupBox(caption, pages_);
        box->setObjectName(name);
        groups_[name] = box;
        into->addWidget(box);
        return new QFormLayout(box);
    };

    // Verification location.
    QVBoxLayout* verification = page("Verification Location");
    auto* top = new QFormLayout;
    verification->addLayout(top);
    AddEdit(this, top, "NAME", "Name:", 30);
    lcbEntryType_ = new QComboBox(this);
    lcbEntryType_->setObjectName("lcbEntryType");
    // The type's key travels as item data, so the row stores the key and not the list position.
    // The types are read once, here, and must be loaded before the dialog is built.
    for (const auto& [key, name] : data_.MailEntryTypes) lcbEntryType_->addItem(vxui::ToQt(name), key);
    top->addRow("Entry Discount:", lcbEntryType_);
    AddCheck(this, top, "USE_CUSTOM_EDITION", "Use Custom Edition:");
    AddEdit(this, top, "EDITION", "Edition:", 10);
    AddCheck(this, top, "CREATE_POSTAGE_FORM", "Postage Statement");
    AddCheck(this, top, "CREATE_FORM_8125", "8125 Plant Verified Drop Shipment (PVDS)");
    AddCheck(this, top, "USE_DEFAULT_POE", "Use Post Office of Original Entry");
    QFormLayout* facility = group(verification, "gbVerification", "Verification Facility ");
    AddEdit(this, facility, "FACILITY_NAME", "Facility Name:", 30);
    AddEdit(this, facility, "FACILITY_ADDRESS", "Facility Address:", 30);
    AddEdit(this, facility, "POE_CITY_STATE", "City, State:", 30);
    AddEdit(this, facility, "POE_ZIP", "5-digit ZIP:", 5);
    AddEdit(this, facility, "POE_PLUS4", "Plus 4 ZIP:", 4);
    AddEdit(this, facility, "LOCALE_CODE", "Non-DDU Drop Site Key:", 6);
    auto* lookup = new QPushButton("Lookup", this);
    lookup->setObjectName("btnLookup");
    facility->addRow(lookup);
    // Read-only twin of the box above: UpdatePOE shows one or the other, depending on whether the
    // default post office is used.
    QFormLayout* poe = group(verification, "gbDefaultPOE", "Verification Facility ");
    for (auto [name, caption] : {std::pair{"POEName", "Facility Name:"}, {"POEAddress", "Facility Address:"},
                                 {"POECity", "City, State:"}, {"POEZip", "5-digit ZIP:"}, {"POEPlus4", "Plus 4 ZIP:"},
                                 {"POELocale", "Non-DDU Drop Site Key:"}, {"POEPermit", "Permit:"}})
        AddDefault(this, poe, name, caption);
    auto* permitRow = new QFormLayout;
    verification->addLayout(permitRow);
    AddEdit(this, permitRow, "PERMIT", "Marketing Mail Permit No:", 7);
    // AddEdit passed the caption as text, so the form layout made the label itself; it is fetched
    // here so that UpdatePermit can grey it out with the field.
    lblPermit_ = static_cast<QLabel*>(permitRow->labelForField(edits_["PERMIT"]));

    // Entry location.
    QVBoxLayout* entry = page("Entry Location");
    auto* entryTop = new QFormLayout;
    entry->addLayout(entryTop);
    AddCheck(this, entryTop, "USE_VERIFICATION_LOCATION", "Entered where verified");
    QFormLayout* entryFacility = group(entry, "gbEntry", "Entry Facility ");
    AddEdit(this, entryFacility, "FACILITY_NAME_8125", "Facility Name:", 30);
    AddEdit(this, entryFacility, "FACILITY_ADDRESS_8125", "Facility Address:", 30);
    AddEdit(this, entryFacility, "CITY_STATE_8125", "City, State:", 30);
    AddEdit(this, entryFacility, "ZIP_8125", "5-digit ZIP:", 5);
    AddEdit(this, entryFacility, "PLUS4_8125", "Plus 4 ZIP:", 4);
    AddEdit(this, entryFacility, "LOCALE_CODE_8125", "Non-DDU Drop Site Key:", 6);
    auto* lookup8125 = new QPushButton("Lookup", this);
    lookup8125->setObjectName("btnLookup8125");
    entryFacility->addRow(lookup8125);
    // Twin of gbEntry, shown when the mail is entered where it is verified; UpdateEntry fills its
    // labels.
    QFormLayout* entryCopy = group(entry, "gbEntryCopy", "Entry Facility ");
    for (auto [name, caption] : {std::pair{"EntryName", "Facility Name:"}, {"EntryAddress", "Facility Address:"},
                                 {"EntryCity", "City, State:"}, {"EntryZip", "5-digit ZIP:"},
                                 {"EntryPlus4", "Plus 4 ZIP:"}, {"EntryLocale", "Non-DDU Drop Site Key:"}})
        AddDefault(this, entryCopy, name, caption);

    // Postal sort options.
    QVBoxLayout* sort = page("Postal Sort Options");
    auto* sortTop = new QFormLayout;
    sort->addLayout(sortTop);
    AddCheck(this, sortTop, "USE_DEFAULT_VALUES", "Use Default Postal Sort Values");
    QFormLayout* values = group(sort, "gbSortValues", " Postal Sort Values ");
    AddEdit(this, values, "PIECE_WEIGHT", "Piece Weight (lbs):", 6);
    AddCheck(this, values, "AUTO_SACK_COUNT", "Auto");
    AddEdit(this, values, "SACK_COUNT", "Max Papers Per Sack:", 3);
    AddCheck(this, values, "AUTO_BUNDLE_COUNT", "Auto");
    AddEdit(this, values, "BUNDLE_COUNT", "Max Papers Per Bundle:", 3);
    AddEdit(this, values, "TRAY_COUNT", "Max Papers Per Tub:", 3);
    AddCheck(this, values, "AUTO_PALLET_COUNT", "Auto");
    AddEdit(this, values, "PALLET_COUNT", "Max Papers Per Pallet:", 3);
    QFormLayout* sortDefaults = group(sort, "gbDefaultSort", " Postal Sort Values ");
    for (auto [name, caption] : {std::pair{"SackAuto", "Auto Papers Per Sack:"}, {"SackMax", "Max Papers Per Sack:"},
                                 {"BundleAuto", "Auto Papers Per Bundle:"}, {"BundleMax", "Max Papers Per Bundle:"},
                                 {"TubMax", "Max Papers Per Tub:"}})
        AddDefault(this, sortDefaults, name, caption);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("actOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(lookup, &QPushButton::clicked, this, [this] { LookupLocale(false); });
    QObject::connect(lookup8125, &QPushButton::clicked, this, [this] { LookupLocale(true); });
    // The activated signal comes only from a user's choice, so setCurrentIndex in FillControls
    // does not write back to the row.
    QObject::connect(lcbEntryType_, &QComboBox::activated, this, [this] {
        Store("MAIL_ENTRY_TYPE_ID", std::to_string(lcbEntryType_->currentData().toInt()));
    });
    // textEdited fires for typing but not for setText, so code that fills a field must call Store
    // itself. The name is copied into the lambda because the loop variable is gone when the signal
    // arrives.
    for (auto [field, edit] : edits_)
        QObject::connect(edit, &QLineEdit::textEdited, this, [this, f = field](const QString& text) {
            Store(f, vxui::FromQt(text));
            // These verification fields are mirrored on the entry page, so the copy is refreshed
            // with each keystroke.
            if (f.find("POE_") == 0 || f.find("FACILITY_") == 0 || f == "LOCALE_CODE") UpdateEntry();
        });
    // The order matters: the flag is stored first, then the mailing form is worked out from the
    // boxes, and FormActivate comes last because it shows the edition controls by the form number.
    for (auto [field, check] : checks_)
        QObject::connect(check, &QCheckBox::clicked, this, [this, f = field](bool on) {
            StoreFlag(f, on);
            if (f == "CREATE_POSTAGE_FORM" || f == "CREATE_FORM_8125") UpdateMailingForm();
            FormActivate();
        });
    SetDesignSize(560, 620);
}

// The field name does three jobs: the object name ("teNAME" for NAME), the key in edits_ and the
// dataset column that FillControls and Store use. It must therefore be an existing column, spelled
// the same everywhere.
QLineEdit* TPdgMailEntryDetail::AddEdit(QWidget* page, QFormLayout* form, const char* field, const char* caption,
                                        int length)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(vxui::ToQt(std::string("te") + field));
    edit->setMaxLength(length);
    edits_[field] = edit;
    form->addRow(caption, edit);
    return edit;
}

// The caption sits on the box itself, so the row gets no separate label. As with AddEdit, the
// field name is also the column name.
QCheckBox* TPdgMailEntryDetail::AddCheck(QWidget* page, QFormLayout* form, const char* field, const char* caption)
{
    auto* check = new QCheckBox(caption, page);
    check->setObjectName(vxui::ToQt(std::string("cb") + field));
    checks_[field] = check;
    form->addRow(check);
    return check;
}

// Unlike the edits, the name here is no column, only the key by which FormShow and UpdateEntry set
// the text. Looking up an unregistered name with operator[] would yield a null pointer, so the
// spellings must agree.
QLabel* TPdgMailEntryDetail::AddDefault(QWidget* page, QFormLayout* form, const char* name, const char* caption)
{
    auto* label = new QLabel(page);
    label->setObjectName(vxui::ToQt(std::string("lbl") + name));
    defaults_[name] = label;
    form->addRow(caption, label);
    return label;
}

void TPdgMailEntryDetail::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

// Without a row or a value this gives 0, which matches none of the forms 1, 2 and 3 that the code
// tests for.
int TPdgMailEntryDetail::Form() { return std::atoi(TextOf(data_.fdsMailEntry, "MAILING_FORM_ID").c_str()); }
// Only "T" counts as set; null, "F" and a missing row all read as false.
bool TPdgMailEntryDetail::Flag(const char* field) { return TextOf(data_.fdsMailEntry, field) == "T"; }

// The one way from the controls into the row. Unchanged text returns early, so merely opening a
// row does not put it into edit, and a null column compared with empty text counts as unchanged.
void TPdgMailEntryDetail::Store(const std::string& field, const std::string& text)
{
    if (filling_) return;
    TVxFBDataSet& rows = data_.fdsMailEntry;
    if (TextOf(rows, field) == text) return;
    if (!RowBeingEdited(rows)) rows.Edit();
    VxDataSetChanged(rows);
    auto column = rows.FieldByName(field);
    // Emptied text becomes null and not an empty string or a zero, whatever the column's type.
    if (text.empty())
        column.Clear();
    else if (field == "PIECE_WEIGHT")
        column.SetAsDouble(std::atof(text.c_str()));
    else if (IntegerColumn(field) || field == "MAIL_ENTRY_TYPE_ID" || field == "MAILING_FORM_ID")
        column.SetAsInteger(std::atoi(text.c_str()));
    else
        column.SetAsString(text);
}

void TPdgMailEntryDetail::StoreFlag(const std::string& field, bool on) { Store(field, on ? "T" : "F"); }

// The filling_ flag makes Store ignore anything the controls might send while they are loaded, so
// showing a row cannot modify it.
void TPdgMailEntryDetail::FillControls()
{
    filling_ = true;
    TVxFBDataSet& rows = data_.fdsMailEntry;
    for (auto [field, edit] : edits_) {
        std::string text = TextOf(rows, field);
        // Four decimals, matching the precision FieldProblem checks: 0.5 shows as 0.5000. The
        // largest accepted weight, 9.9999, just fits the field's six characters.
        if (field == "PIECE_WEIGHT" && !text.empty()) text = vxui::FromQt(QString::number(std::atof(text.c_str()), 'f', 4));
        edit->setText(vxui::ToQt(text));
    }
    for (auto [field, check] : checks_) check->setChecked(TextOf(rows, field) == "T");
    // findData gives -1 for a missing or unknown type, which leaves the combo box with nothing
    // selected.
    lcbEntryType_->setCurrentIndex(lcbEntryType_->findData(std::atoi(TextOf(rows, "MAIL_ENTRY_TYPE_ID").c_str())));
    filling_ = false;
}

// The boxes are filled before UpdateMailingForm and FormActivate, because both read the
// checkboxes; in the other order they would act on the state of the row shown before.
void TPdgMailEntryDetail::FormShow()
{
    gbPoint_->setTitle(vxui::ToQt(" Mail Entry Point # " + TextOf(data_.fdsMailEntry, "MAIL_ENTRY_ID") + " "));
    const TMailEntryDefaults& d = Defaults;
    defaults_["POEName"]->clear();
    defaults_["POEAddress"]->clear();
    defaults_["POECity"]->setText(vxui::ToQt(d.POECity));
    defaults_["POEZip"]->setText(vxui::ToQt(d.POEZip));
    defaults_["POEPlus4"]->setText(vxui::ToQt(d.POEPlus4));
    defaults_["POELocale"]->setText(vxui::ToQt(d.LocaleCode));
    defaults_["POEPermit"]->setText(vxui::ToQt(d.PermitNumber));
    defaults_["SackAuto"]->setText(d.AutoPapersPerSack ? "Yes" : "No");
    defaults_["SackMax"]->setText(QString::number(d.MaxPapersPerSack));
    defaults_["BundleAuto"]->setText(d.AutoPapersPerBundle ? "Yes" : "No");
    defaults_["BundleMax"]->setText(QString::number(d.MaxPapersPerBundle));
    defaults_["TubMax"]->setText(QString::number(d.MaxPapersPerTub));
    FillControls();
    UpdateMailingForm();
    pages_->setCurrentIndex(0);
    FormActivate();
}

// Also called after each checkbox click, so it has to bring every dependent control up to date
// from the boxes. A count can be typed only while its Auto box is off, and the edition belongs to
// form 2 alone.
void TPdgMailEntryDetail::FormActivate()
{
    TPVxDialog::FormActivate();
    UpdatePOE();
    UpdateDefaultValues();
    edits_["EDITION"]->setEnabled(checks_["USE_CUSTOM_EDITION"]->isChecked());
    edits_["SACK_COUNT"]->setEnabled(!checks_["AUTO_SACK_COUNT"]->isChecked());
    edits_["BUNDLE_COUNT"]->setEnabled(!checks_["AUTO_BUNDLE_COUNT"]->isChecked());
    edits_["PALLET_COUNT"]->setEnabled(!checks_["AUTO_PALLET_COUNT"]->isChecked());
    const bool periodical = Form() == 2;
    checks_["USE_CUSTOM_EDITION"]->setVisible(periodical);
    edits_["EDITION"]->setVisible(periodical);
    edits_["NAME"]->setFocus();
}

// Keeps the form number in step with the two form boxes. Drop shipment alone gives form 1; ticking
// the postage statement on a form 1 row gives 3 for mail class 1 and 2 otherwise. With both boxes
// off the number stays as it was, and actOKExecute refuses the row.
void TPdgMailEntryDetail::UpdateMailingForm()
{
    TVxFBDataSet& rows = data_.fdsMailEntry;
    if (!rows.Active()) return;
    const bool postage = checks_["CREATE_POSTAGE_FORM"]->isChecked();
    const bool pvds = checks_["CREATE_FORM_8125"]->isChecked();
    if (!postage && pvds && Form() != 1) Store("MAILING_FORM_ID", "1");
    if (postage && Form() == 1) Store("MAILING_FORM_ID", Defaults.MailClass == 1 ? "3" : "2");
    const int form = Form();
    checks_["CREATE_POSTAGE_FORM"]->setText(form == 3   ? "3602 Marketing Mail Postage Statement"
                                            : form == 2 ? "3541 Periodical Postage Statement"
                                                        : "Postage Statement");
    defaults_["TubMax"]->setVisible(form == 2);
    // Must follow the form change: going from form 3 to form 1 also empties the permit, and going
    // back to 3 leaves it to be entered again.
    UpdatePermit();
}

// Only form 3 carries a permit. The row is touched only if it holds one, so showing other forms
// does not start an edit.
void TPdgMailEntryDetail::UpdatePermit()
{
    const bool marketing = Form() == 3;
    lblPermit_->setEnabled(marketing);
    edits_["PERMIT"]->setEnabled(marketing);
    if (!marketing && !TextOf(data_.fdsMailEntry, "PERMIT").empty()) {
        Store("PERMIT", "");
        // Store changes the row but not the control, so the field is cleared separately.
        edits_["PERMIT"]->clear();
    }
}

void TPdgMailEntryDetail::UpdatePOE()
{
    const bool useDefault = checks_["USE_DEFAULT_POE"]->isChecked();
    groups_["gbVerification"]->setVisible(!useDefault);
    groups_["gbVerification"]->setEnabled(!useDefault);
    groups_["gbDefaultPOE"]->setVisible(useDefault);
    UpdatePermit();
    // The entry page may mirror the verification facility, so a switch between default and own
    // post office has to reach it too.
    UpdateEntry();
}

// When the entry is where the mail is verified, the labels mirror the default post office or the
// typed facility. Otherwise it returns early and the point's own entry columns stay untouched.
void TPdgMailEntryDetail::UpdateEntry()
{
    const bool whereVerified = checks_["USE_VERIFICATION_LOCATION"]->isChecked();
    groups_["gbEntry"]->setVisible(!whereVerified);
    groups_["gbEntry"]->setEnabled(!whereVerified);
    groups_["gbEntryCopy"]->setVisible(whereVerified);
    if (!whereVerified) return;
    const bool useDefault = checks_["USE_DEFAULT_POE"]->isChecked();
    // Takes the text from the controls, not the row, and returns it so that the drop site key can
    // be stored as well as shown.
    auto shown = [&](const char* label, const std::string& fallback, const char* field) {
        const std::string text = useDefault ? fallback : vxui::FromQt(edits_[field]->text());
        defaults_[label]->setText(vxui::ToQt(text));
        return text;
    };
    shown("EntryName", {}, "FACILITY_NAME");
    shown("EntryAddress", {}, "FACILITY_ADDRESS");
    if (useDefault) {
        defaults_["EntryName"]->clear();
        defaults_["EntryAddress"]->clear();
    }
    shown("EntryCity", Defaults.POECity, "POE_CITY_STATE");
    shown("EntryZip", Defaults.POEZip, "POE_ZIP");
    shown("EntryPlus4", Defaults.POEPlus4, "POE_PLUS4");
    const std::string locale = shown("EntryLocale", Defaults.LocaleCode, "LOCALE_CODE");
    // Of the mirrored values only the key is written to the entry column; the others are just
    // displayed. The guard keeps Store from starting an edit without a row.
    if (data_.fdsMailEntry.Active() && !data_.fdsMailEntry.IsEmpty()) {
        Store("LOCALE_CODE_8125", locale);
        const QSignalBlocker block(edits_["LOCALE_CODE_8125"]);
        edits_["LOCALE_CODE_8125"]->setText(vxui::ToQt(locale));
    }
}

void TPdgMailEntryDetail::UpdateDefaultValues()
{
    const bool useDefault = checks_["USE_DEFAULT_VALUES"]->isChecked();
    groups_["gbSortValues"]->setVisible(!useDefault);
    groups_["gbSortValues"]->setEnabled(!useDefault);
    groups_["gbDefaultSort"]->setVisible(useDefault);
}

// Finds a drop site key by the ZIP Code of the chosen page. When nothing is found, the key already
// entered stays.
void TPdgMailEntryDetail::LookupLocale(bool entry)
{
    const std::string zip = vxui::FromQt(edits_[entry ? "ZIP_8125" : "POE_ZIP"]->text().trimmed());
    const std::string code = TPdgListSetup::LookupLocaleCode(zip);
    if (code.empty()) return;
    const char* field = entry ? "LOCALE_CODE_8125" : "LOCALE_CODE";
    edits_[field]->setText(vxui::ToQt(code));
    // setText does not raise textEdited, so the key must be stored by hand; UpdateEntry then
    // carries a changed verification key over to the entry page.
    Store(field, code);
    UpdateEntry();
}

// Returns the first problem found in the row, or an empty string when there is none. ZIP Codes,
// add-ons, keys and the permit may be blank; only the name is required here, and the sort values
// are looked at last.
std::string TPdgMailEntryDetail::FieldProblem()
{
    TVxFBDataSet& rows = data_.fdsMailEntry;
    if (TextOf(rows, "NAME").empty()) return "Please enter the name of the mail entry point.";
    for (const char* field : {"POE_ZIP", "ZIP_8125"}) {
        const std::string zip = TextOf(rows, field);
        if (!zip.empty() && (zip.size() != 5 || !AllDigits(zip))) return "A ZIP Code has 5 digits.";
    }
    for (const char* field : {"POE_PLUS4", "PLUS4_8125"}) {
        const std::string plus4 = TextOf(rows, field);
        if (!plus4.empty() && (plus4.size() != 4 || !AllDigits(plus4))) return "A ZIP+4 add-on has 4 digits.";
    }
    for (const char* field : {"LOCALE_CODE", "LOCALE_CODE_8125"}) {
        const std::string key = TextOf(rows, field);
        if (!key.empty() && !LocaleKey(key)) return "A Non-DDU Drop Site Key has 6 upper-case letters or digits.";
    }
    if (!AllDigits(TextOf(rows, "PERMIT"))) return "The permit number holds digits only.";
    // The sort values count only where the point uses its own, and a
    // count only where it is not automatic.
    if (TextOf(rows, "USE_DEFAULT_VALUES") == "T") return {};
    const std::string weight = TextOf(rows, "PIECE_WEIGHT");
    const double pounds = weight.empty() ? 0 : std::atof(weight.c_str());
    // Rounding to ten-thousandths of a pound avoids surprises from binary fractions: 0.0001 gives
    // 1 and passes, 9.9999 gives 99999 and passes, 10 gives 100000 and is refused. A blank weight
    // counts as 0.
    if (std::round(pounds * 10000) < 1) return "Piece weight must be over 0 lbs.";
    if (std::round(pounds * 10000) > 99999) return "Piece weight must be under 10 lbs.";
    for (const TCountRule& rule : kCountRules) {
        if (rule.autoField && TextOf(rows, rule.autoField) == "T") continue;
        if (!rule.autoField && Form() != 2) continue;  // tubs are Periodicals'
        const std::string text = TextOf(rows, rule.field);
        // A blank count becomes 0 and so gets the "at least" message. For bundles, 5 is refused, 6
        // to 999 pass.
        const int count = text.empty() ? 0 : std::atoi(text.c_str());
        if (count < rule.least) return rule.under;
        if (count > 999) return rule.over;
    }
    return {};
}

// Two stages: field checks and Post run only if the row is in edit, while the checks on how the
// forms combine run each time, on the stored flags. The dialog closes only when both stages pass.
bool TPdgMailEntryDetail::actOKExecute()
{
    TVxFBDataSet& rows = data_.fdsMailEntry;
    if (RowBeingEdited(rows)) {
        // Brings the form number up to date first, because FieldProblem checks the tub count only
        // for form 2.
        UpdateMailingForm();
        const std::string problem = FieldProblem();
        if (!problem.empty()) {
            vxui::MessageDlg(problem, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
            return false;
        }
        rows.Post();
    }
    const bool postage = Flag("CREATE_POSTAGE_FORM"), pvds = Flag("CREATE_FORM_8125");
    // Always returns false, so a check can report and leave in one statement. With page -1 the
    // focus pointer is not used and may be null.
    auto refuse = [this](const char* text, int page, QWidget* focus) {
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
        if (page >= 0) {
            pages_->setCurrentIndex(page);
            focus->setFocus();
        }
        return false;
    };
    if (!postage && !pvds) return refuse(NoFormMessage, -1, nullptr);
    if (pvds && Flag("USE_VERIFICATION_LOCATION"))
        return refuse(VerifyWhereEnteredMessage, 1, checks_["USE_VERIFICATION_LOCATION"]);
    // Past the first check, no postage statement means drop shipment only, and such a point has to
    // use the default sort values.
    if (!postage && !Flag("USE_DEFAULT_VALUES"))
        return refuse(DefaultValuesMessage, 2, checks_["USE_DEFAULT_VALUES"]);
    // The drop shipment is sorted towards the entry facility's ZIP Code.
    if (pvds && TextOf(data_.fdsMailEntry, "ZIP_8125").empty())
        return refuse(EntryZipMessage, 1, edits_["ZIP_8125"]);
    accept();
    return true;
}

void TPdgMailEntryDetail::actCancelExecute()
{
    // The row must leave edit before the dialog closes, or the pending changes would stay in the
    // dataset shared with the list.
    if (RowBeingEdited(data_.fdsMailEntry)) data_.fdsMailEntry.Cancel();
    reject();
}

// Appends a row with starting values and lets the user edit it; returns its key, or -1 when the
// dialog was not accepted.
int TPdgMailEntryDetail::AddMailEntry()
{
    TVxFBDataSet& rows = data_.fdsMailEntry;
    rows.Append();
    VxDataSetChanged(rows);
    rows.FieldByName("MAILING_FORM_ID").SetAsInteger(Defaults.MailClass == 1 ? 3 : 2);
    rows.FieldByName("MAIL_ENTRY_TYPE_ID").SetAsInteger(1);
    for (const char* flag : kYesNoColumns) rows.FieldByName(flag).SetAsString("T");
    // The loop above set each flag to "T"; these two start off, so a new point asks for a postage
    // statement alone.
    for (const char* flag : {"CREATE_FORM_8125", "USE_CUSTOM_EDITION"}) rows.FieldByName(flag).SetAsString("F");
    rows.FieldByName("PIECE_WEIGHT").SetAsDouble(0.1234);
    for (const TCountRule& rule : kCountRules) rows.FieldByName(rule.field).SetAsInteger(rule.least);
    // Read while the appended row is current, since a Cancel below would remove it. The key must
    // be above 0 by now, because actAddExecute takes anything else for no new point.
    const int key = rows.FieldByName("MAIL_ENTRY_ID").AsInteger();
    const bool ok = ShowDialog(*this);
    // Covers any way the dialog can end with the row still in edit; after an accepted OK it has
    // already been posted.
    if (RowBeingEdited(rows)) rows.Cancel();
    return ok ? key : -1;
}

// Works on the dataset's current row, so the caller has to be positioned on it.
bool TPdgMailEntryDetail::EditMailEntry()
{
    const bool ok = ShowDialog(*this);
    if (RowBeingEdited(data_.fdsMailEntry)) data_.fdsMailEntry.Cancel();
    return ok;
}

// Deletes the current row after a Yes. The dialog is never shown for this; it only serves as
// parent of the question. Nothing is committed here.
bool TPdgMailEntryDetail::RemoveMailEntry()
{
    TVxFBDataSet& rows = data_.fdsMailEntry;
    const std::string question = "Are you sure you want to remove Mail Entry Point \"" + TextOf(rows, "NAME") +
                                 "\" (" + data_.MailingFormName() + ", " + data_.MailEntryTypeName() + ")?";
    if (vxui::MessageDlg(question, vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) != vxui::mrYes)
        return false;
    rows.Delete();
    return true;
}

// ---------------------------------------------------------------- list dialog

TPdgMailEntry::TPdgMailEntry(TPdmMailEntry& data, QWidget* parent)
    : TPdgListEditor("Additional Mail Entry", parent), data_(data)
{
    setObjectName("PdgMailEntry");
    RowChanged = [this] { EnableMailEntry(); };
    Rows = &data_.fdsMailEntry;
    KeyField = "MAIL_ENTRY_ID";
    Columns = {{"NAME", "Name"}, {"MAILING_FORM_NAME", "Form"}, {"MAIL_ENTRY_TYPE_NAME", "Entry Discount"}};
    // The form and entry type names come from the data object rather than from a column of that
    // name, so this gives the right text only while the dataset stands on the row being drawn.
    CellText = [this](TPdgListEditor&, const TListColumn& column) -> std::string {
        if (column.field == "MAILING_FORM_NAME") return data_.MailingFormName();
        if (column.field == "MAIL_ENTRY_TYPE_NAME") return data_.MailEntryTypeName();
        return TextOf(*Rows, column.field);
    };
    SetTransaction(&data_.ibtMailEntry);
    Events().OnChange = [this](TVxDataEvents&) { EnableMailEntry(); };
}

void TPdgMailEntry::showEvent(QShowEvent* event)
{
    TPdgListEditor::showEvent(event);
    FormShow();
}

void TPdgMailEntry::FormShow()
{
    // The same form numbers a new row can start with or change to: 1, plus 3 for mail class 1 or 2
    // otherwise. They are chosen before the rows are opened.
    data_.SelectForms(1, Defaults.MailClass == 1 ? 3 : 2);
    Events().Open();
    RefreshGrid();
    EnableMailEntry();
}

// Reached both on a row change and on a data change. ChangeEvent runs first, so the button states
// set below are the ones that stand.
void TPdgMailEntry::EnableMailEntry()
{
    ChangeEvent();
    const bool hasRows = Rows->Active() && !Rows->IsEmpty();
    Button("actOK")->setEnabled(true);
    Button("actApply")->setEnabled(Events().Modified());
    Button("actEdit")->setEnabled(hasRows);
    Button("actRemove")->setEnabled(hasRows);
    Button("actAdd")->setEnabled(Rows->Active());
}

void TPdgMailEntry::actAddExecute()
{
    TPdgMailEntryDetail detail(data_, this);
    detail.Defaults = Defaults;
    if (PrepareDetail) PrepareDetail(detail);
    const int key = detail.AddMailEntry();
    // Both a cancelled dialog (-1) and a missing key leave the data alone.
    if (key > 0) {
        // A new point is kept at once, whatever this list's Cancel does later.
        data_.ibtMailEntry.CommitRetaining();
        Rows->CloseOpen();
    }
    RefreshGrid();
    // Comes after the refresh, so that the new point ends up selected in the rebuilt grid.
    if (key > 0) Locate(key);
    EnableMailEntry();
}

void TPdgMailEntry::actEditExecute()
{
    if (!Rows->Active() || Rows->IsEmpty()) return;
    // Remembered because closing and reopening the rows loses the position; Locate returns to it,
    // whether or not the edit was accepted.
    const int key = CurrentKey();
    TPdgMailEntryDetail detail(data_, this);
    detail.Defaults = Defaults;
    if (PrepareDetail) PrepareDetail(detail);
    if (detail.EditMailEntry()) {
        Rows->CloseOpen();
        Rows->FetchAll();
    }
    RefreshGrid();
    Locate(key);
    EnableMailEntry();
}

// The grid is refreshed even after a No, which changes nothing. The detail needs no Defaults here,
// since RemoveMailEntry does not read them.
void TPdgMailEntry::actRemoveExecute()
{
    if (!Rows->Active() || Rows->IsEmpty()) return;
    TPdgMailEntryDetail detail(data_, this);
    detail.RemoveMailEntry();
    RefreshGrid();
    EnableMailEntry();
}

void TPdgMailEntry::actCancelExecute()
{
    // The pending changes are cancelled before the base class carries out its own Cancel.
    Events().Cancel();
    TPdgListEditor::actCancelExecute();
}
