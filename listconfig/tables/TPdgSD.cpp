/*
 * Edits delivery districts and the ordered drops of each, with one dialog for the district and
 * another for a single drop. AddDistrict and EditDistrict select a district and call ShowDistrict,
 * which fills the dialog, shows it and closes the controller. The drop dialog turns the chosen
 * type and location into one code and stores it in DRA_CODE of the current fdsDropSD row. The grid
 * shows that code with a location name from names_, which FormActivate loads. Both dialogs share
 * the data module and its transaction, so posted drops are saved or discarded together with their
 * district.
 */
#include "listconfig/tables/TPdgSD.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/EAbort.h"
#include "foundation/system/VxUserData.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/DropDialogControls.h"
#include "listconfig/tables/TPdmSD.h"
#include "platform/fb/EVxFBError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

bool Editing(TVxFBDataSet& rows)
{
    return rows.State() == TVxDataSetState::dsEdit || rows.State() == TVxDataSetState::dsInsert;
}

// Only null is handled here, so the dataset must be open and stand on a row.
std::string TextOf(TVxFBDataSet& rows, const char* field)
{
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

}  // namespace

// ---------------------------------------------------------------- drop dialog

TPdgEditDropSD::TPdgEditDropSD(TPdmSD& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgEditDropSD");
    lblName_ = new QLabel(this);
    const TDropDialogControls controls = BuildDropDialogControls(*this, lblName_);
    lcbType_ = controls.type;
    lcbLocation_ = controls.location;
    btnOK_ = controls.ok;
    btnCancel_ = controls.cancel;
    // The activated signal comes only from a choice by the user, so filling the lists in FormShow
    // does not write to the row through these handlers.
    QObject::connect(lcbType_, &QComboBox::activated, this, [this] { TypeChange(); });
    QObject::connect(lcbLocation_, &QComboBox::activated, this, [this] { LocationChange(); });
    QObject::connect(btnOK_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(btnCancel_, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(480, 150);
}

void TPdgEditDropSD::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgEditDropSD::FormShow()
{
    TVxFBDataSet& drop = data_.fdsDropSD;
    // The caller starts the insert before the dialog is shown; the dataset state is the only sign
    // that a drop is being added.
    const bool adding = drop.State() == TVxDataSetState::dsInsert;
    lblName_->setText(vxui::ToQt(TextOf(data_.fdsSD, "DISTRICT_NAME")));
    char type = 0;
    int key = 0;
    if (adding || !ReadDropCode(TextOf(drop, "DRA_CODE"), type, key)) {
        // A new drop starts at the first dealer, else home delivery route, else rack.
        for (char candidate : DropTypes) {
            const auto locations = ReadDropLocations(data_.Database(), data_.ibtSD, candidate);
            // Types without a location are passed over. If the first type has none and the second
            // has some, the drop starts at the first location of the second.
            if (locations.empty()) continue;
            type = candidate;
            key = locations.front().key;
            break;
        }
    }
    // With no location of any type the dialog still shows the first type, and FillLocations leaves
    // the location list empty and disabled.
    if (type == 0) type = DropTypes[0];
    lcbType_->setCurrentIndex(lcbType_->findData(QChar(type)));
    FillLocations(type, key);
    // The preset choice is written to the new row at once, so the user can press OK without
    // touching either list.
    if (adding) UpdateFieldDRA();
    setWindowTitle(vxui::ToQt((adding ? "Add " : "Edit ") + designCaption_));
    btnOK_->setEnabled(true);
}

// Rebuilds the location list for one type and selects the entry with the given key.
void TPdgEditDropSD::FillLocations(char type, int select)
{
    lcbLocation_->setEnabled(false);
    lcbLocation_->clear();
    for (const TDropLocation& location : ReadDropLocations(data_.Database(), data_.ibtSD, type))
        lcbLocation_->addItem(vxui::ToQt(location.nameCombined), location.key);
    const int index = lcbLocation_->findData(select);
    // A key that is not in the list falls back to the first entry. TypeChange relies on this when
    // it passes 0 for a type whose locations the user has not seen yet.
    lcbLocation_->setCurrentIndex(index < 0 ? 0 : index);
    lcbLocation_->setEnabled(lcbLocation_->count() > 0);
}

void TPdgEditDropSD::TypeChange()
{
    const char type = lcbType_->currentData().toChar().toLatin1();
    FillLocations(type, 0);
    UpdateFieldDRA();
}

void TPdgEditDropSD::LocationChange() { UpdateFieldDRA(); }

void TPdgEditDropSD::UpdateFieldDRA()
{
    // With no location there is no code to build, so the row keeps the one it has.
    if (lcbLocation_->count() == 0) return;
    TVxFBDataSet& drop = data_.fdsDropSD;
    const std::string code =
        DropCode(lcbType_->currentData().toChar().toLatin1(), lcbLocation_->currentData().toInt());
    // Choosing the same location again must not put an unchanged row into edit state.
    if (code == TextOf(drop, "DRA_CODE")) return;
    if (!Editing(drop)) drop.Edit();
    VxDataSetChanged(drop);
    drop.FieldByName("DRA_CODE").SetAsString(code);
}

bool TPdgEditDropSD::actOKExecute()
{
    TVxFBDataSet& drop = data_.fdsDropSD;
    // An existing drop whose location did not change has nothing to save.
    if (!Editing(drop)) return false;
    try {
        drop.Post();
    } catch (const EVxFBError& e) {
        // SQL code -803 is Firebird's report of a duplicate key, here a drop that clashes with an
        // existing one. The user gets a warning and the dialog stays open for another choice.
        if (e.SQLCode() == -803) {
            vxui::MessageDlg(DuplicateMessage, vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
            return false;
        }
        // Other database errors go on to the caller, except in debug mode, where their details are
        // shown and the dialog stays open.
        if (TPVxUserData().GetRunMode() != TPVxUserData::rmDebug) throw;
        vxui::MessageDlg(std::string(" Message: ") + e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        vxui::MessageDlg("IBErrorCode: " + std::to_string(e.IBErrorCode()) + "\r\n; IBMessage: " + e.what(),
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
        vxui::MessageDlg("SQLCode: " + std::to_string(e.SQLCode()) + "; SQLMessage: " + e.what(),
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return false;
    }
    accept();
    return true;
}

void TPdgEditDropSD::actCancelExecute() { reject(); }

// Drops an insert or edit that was never posted, so a cancelled new drop leaves no row behind.
void TPdgEditDropSD::FormClose()
{
    TPVxDialog::FormClose();
    if (Editing(data_.fdsDropSD)) data_.fdsDropSD.Cancel();
}

// ---------------------------------------------------------------- district dialog

TPdgSD::TPdgSD(TPdmSD& data, QWidget* parent) : TPdgListEditor("District Delivery Routes", parent), data_(data)
{
    setObjectName("PdgSD");
    Rows = &data_.fdsDropSD;
    // The fields named below tell the base class which column identifies a drop, which one holds
    // its place in the order and which one ties it to its district.
    Resequence = &data_.fdsResequence;
    KeyField = "SD_DROP_ID";
    OrderField = "SD_ORDER";
    MasterField = "SD_ROUTE_ID";
    Columns = {{"SD_ORDER", "Order"}, {"DRA_CODE", "Code"}, {"NAME_FOR_ID", "Location"}};
    lblName_ = new QLabel("District Name:", this);
    edName_ = new QLineEdit(this);
    edName_->setObjectName("edName");
    edName_->setMaxLength(30);
    auto* layout = static_cast<QGridLayout*>(this->layout());
    layout->removeWidget(Grid());
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(lblName_);
    nameRow->addWidget(edName_);
    layout->addLayout(nameRow, 0, 0);
    layout->addWidget(Grid(), 1, 0, 5, 1);
    QObject::connect(edName_, &QLineEdit::textEdited, this, [this] { NameChange(); });
    CellText = [this](TPdgListEditor&, const TListColumn& column) -> std::string {
        const std::string code = TextOf(*Rows, "DRA_CODE");
        // NAME_FOR_ID is not read from the dataset: its text is looked up by drop code in names_,
        // and a code without an entry shows as blank.
        if (column.field != "NAME_FOR_ID") return TextOf(*Rows, column.field.c_str());
        const auto found = names_.find(code);
        return found == names_.end() ? std::string() : found->second;
    };
    ShowEditDialog = [this](TPdgListEditor&) {
        TPdgEditDropSD dialog(data_, this);
        return ShowDropDialog(dialog);
    };
    SetTransaction(&data_.ibtSD);
    Events().OnChange = [this](TVxDataEvents&) { EnableDistrict(); };
}

// Returns 0 when the dataset is closed or empty, so 0 stands for no district in the results of the
// methods below.
int TPdgSD::DistrictKey()
{
    TVxFBDataSet& district = data_.fdsSD;
    return district.Active() && !district.IsEmpty() ? district.FieldByName("SD_ROUTE_ID").AsInteger() : 0;
}

void TPdgSD::FormActivate()
{
    TPdgListEditor::FormActivate();
    const int key = DistrictKey();
    lblName_->setText(vxui::ToQt("District " + std::to_string(key) + " Name:"));
    // MasterKey and names_ must be set before RefreshGrid, since the cell texts are taken from
    // names_.
    MasterKey = key;
    names_ = DropLocationNames(data_.Database(), data_.ibtSD);
    {
        const QSignalBlocker block(edName_);
        edName_->setText(vxui::ToQt(TextOf(data_.fdsSD, "DISTRICT_NAME")));
    }
    RefreshGrid();
    Grid()->setFocus();
    EnableDistrict();
}

void TPdgSD::NameChange()
{
    StoreText(data_.fdsSD, "DISTRICT_NAME", vxui::FromQt(edName_->text()));
    EnableDistrict();
}

void TPdgSD::EnableDistrict()
{
    ChangeEvent();
    // A name of blanks only counts as missing: three spaces trim to nothing, the label turns red,
    // and OK and Apply go off.
    const bool named = !edName_->text().trimmed().isEmpty();
    QPalette palette = lblName_->palette();
    // The normal colour comes from the dialog's palette, because the label's own palette may still
    // hold the red from an earlier call.
    palette.setColor(QPalette::WindowText, named ? this->palette().color(QPalette::WindowText) : QColor(Qt::red));
    lblName_->setPalette(palette);
    Button("actOK")->setEnabled(named);
    Button("actApply")->setEnabled(named && Events().Modified());
}

int TPdgSD::ShowDistrict()
{
    FormActivate();
    const bool ok = ShowDialog(*this);
    // The key is read before the controller is cancelled or closed, as either may change the
    // current row.
    const int key = ok ? DistrictKey() : 0;
    // A district that cannot be saved (no name) is never offered for saving.
    if (!ok && !Button("actOK")->isEnabled()) Events().Cancel();
    FormCloseQuery();
    return key;
}

int TPdgSD::AddDistrict()
{
    Events().Open();
    TVxFBDataSet& district = data_.fdsSD;
    district.Append();
    VxDataSetChanged(district);
    // The number is read before any Post, so Append must already have filled it in. Selecting the
    // drops by it gives the new district its own list.
    data_.SelectDrops(district.FieldByName("SD_ROUTE_ID").AsInteger());
    return ShowDistrict();
}

// The district is selected before the controller opens, and the given key is returned even when
// the dialog was cancelled.
int TPdgSD::EditDistrict(int key)
{
    data_.SelectDistrict(key);
    Events().Open();
    ShowDistrict();
    return key;
}

// The question comes first, so a refusal returns 0 with nothing opened or changed.
int TPdgSD::RemoveDistrict(int key)
{
    if (!AskToRemove(RemoveQuestion)) return 0;
    data_.SelectDistrict(key);
    Events().Open();
    if (!data_.fdsSD.IsEmpty()) data_.fdsSD.Delete();
    // After the deletion this is the key of the row now current, or 0 if none is left. It is taken
    // before the controller closes the datasets.
    const int current = DistrictKey();
    Events().Apply();
    FormCloseQuery();
    return current;
}
