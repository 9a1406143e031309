// The "User Defined" tab (see TPfrUserDefined.h).
#include "subscribers/userfields/TPfrUserDefined.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "subscribers/userfields/TPdmUserDefined.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <charconv>
#include <climits>

TUDFEdit::Filtered TUDFEdit::Filter(const std::string& text)
{
    if (!UpperCase) return TPVxDBTextEdit::Filter(text);
    // The text is raised before the base filter sees it, so the base rules apply to what will
    // really be shown. The cast to unsigned char matters: toupper is undefined for negative
    // values, which bytes beyond ASCII can be.
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return TPVxDBTextEdit::Filter(upper);
}

void TUDFEdit::ExitControl()
{
    // The base class goes first so that the field is written before the check runs; a warning
    // therefore never holds the value back.
    TPVxDBTextEdit::ExitControl();
    if (OnExit) OnExit();
}

TPfrUserDefined::TPfrUserDefined(QWidget* parent) : QFrame(parent)
{
    setObjectName("frUserDefined1");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("User Defined Fields", this);
    auto* grid = new QGridLayout(group);
    for (int slot = 1; slot <= 8; ++slot) {
        auto* label = new QLabel(group);
        label->setObjectName(QString("Label%1").arg(slot));
        auto* edit = new TUDFEdit(group);
        edit->setObjectName(QString("DBEdit%1").arg(slot));
        edit->setMaxLength(12);
        // `slot` is captured by value, so each edit reports its own number after the loop has
        // moved on.
        edit->OnChange = [this, slot] { DBEdit1Change(slot); };
        edit->OnExit = [this, slot] { DBEdit1Exit(slot); };
        // Slots run down four rows and then into a second pair of columns: slot 6 gives row 1,
        // with its label in column 2 and its edit in column 3.
        grid->addWidget(label, (slot - 1) % 4, (slot - 1) / 4 * 2);
        grid->addWidget(edit, (slot - 1) % 4, (slot - 1) / 4 * 2 + 1);
        labels_[slot - 1] = label;
        edits_[slot - 1] = edit;
    }
    auto* configure = new QPushButton("&Configure...", group);
    configure->setObjectName("Button1");
    // Keeps Enter, pressed in a field of a surrounding dialog, from opening the definitions.
    configure->setAutoDefault(false);
    grid->addWidget(configure, 4, 3, Qt::AlignRight);
    QObject::connect(configure, &QPushButton::clicked, this, [this] { Button1Click(); });
    layout->addWidget(group);
    layout->addStretch();
}

void TPfrUserDefined::Load(IVxDataSource* record)
{
    record_ = record;
    const std::map<int, std::string> types = TPdmUserDefined::TypeNames();
    // Type 0 supplies the caption of a slot without a definition.
    const auto idle = types.find(0);
    const std::string unused = idle == types.end() ? "Undefined" : idle->second;
    // Every slot is first reset to unused, and the defined ones are enabled further down. Without
    // this pass a removed definition would keep its old caption, hint and upper-case rule after a
    // reload.
    for (int slot = 1; slot <= 8; ++slot) {
        QLabel* label = Label(slot);
        TUDFEdit* edit = Edit(slot);
        label->setText(vxui::ToQt(unused));
        label->setEnabled(false);
        edit->setEnabled(false);
        edit->setToolTip({});
        edit->UpperCase = false;
        edit->SetDataField("USER_DEFINED_" + std::to_string(slot));
        edit->SetDataSource(record);
        // Cleared after the binding, so a change reported while the edit is being filled does not
        // count as typing.
        changed_[slot - 1] = false;
    }
    TPdmList* list = dmList;
    if (list && list->IsListOpen()) {
        TVxFBTransaction tr(list->dbcList, TVxFBTransaction::Mode::ReadOnly);
        for (const TUDFDefinition& d : TPdmUserDefined::ReadDefinitions(*list, tr)) {
            if (d.Slot < 1 || d.Slot > 8) continue;
            std::string caption = Trim(d.Name);
            // "Phone" becomes "Phone:", while "Phone:" stays as it is.
            if (caption.empty() || caption.back() != ':') caption += ":";
            Label(d.Slot)->setText(vxui::ToQt(caption));
            Label(d.Slot)->setEnabled(true);
            TUDFEdit* edit = Edit(d.Slot);
            edit->setEnabled(true);
            const auto type = types.find(d.TypeID);
            const std::string hint = type == types.end() ? "Unknown" : type->second;
            // The hint is more than help: DBEdit1Exit reads it back as the type name for
            // CheckMessage, so rewording it would switch the check off. "Unknown" matches no
            // check, and such a field accepts anything.
            edit->setToolTip(vxui::ToQt(hint));
            edit->UpperCase = hint == "Boolean";
        }
    }
    loaded_ = true;
}

void TPfrUserDefined::Unload()
{
    for (TUDFEdit* edit : edits_) edit->SetDataSource(nullptr);
    record_ = nullptr;
    loaded_ = false;
}

void TPfrUserDefined::DBEdit1Change(int slot)
{
    // The mark stays until the next Load, so a field once changed is checked again each time it is
    // left.
    changed_[slot - 1] = true;
}

std::string TPfrUserDefined::CheckMessage(const std::string& typeName, const std::string& caption,
                                          const std::string& text)
{
    if (typeName == "Date") {
        // Either reader may accept the text; a result of 0 counts as no date.
        if (StrToDateLenient(text) != 0 || ISOToDateTime(text) != 0) return {};
        return "The value in the " + caption + " field is not a valid date (must be yyyy-mm-dd or mm/dd/yyyy ).";
    }
    if (typeName == "Boolean") {
        // The match is exact: "y" or " Y" is refused. Typed letters arrive in upper case through
        // TUDFEdit's filter.
        if (text == "N" || text == "Y") return {};
        return "The value in the " + caption + " field is not a valid boolean (N or Y).";
    }
    if (typeName == "Integer") {
        const std::string trimmed = Trim(text);
        long long value = 0;
        // The whole trimmed text must be used up, so "12a" fails at the "a". Parsing into a long
        // long lets 3000000000 be read and then refused by the int range.
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
        if (error == std::errc() && end == trimmed.data() + trimmed.size() && value >= INT_MIN && value <= INT_MAX)
            return {};
        return "The value in the " + caption + " field is not a valid integer.";
    }
    return {};
}

std::string TPfrUserDefined::DBEdit1Exit(int slot)
{
    TUDFEdit* edit = Edit(slot);
    const std::string text = edit->GetText();
    // Untouched fields pass even if their stored value would fail, and a blank is accepted so that
    // a value can be cleared.
    if (!changed_[slot - 1] || Trim(text).empty()) return {};
    std::string caption = vxui::FromQt(Label(slot)->text());
    if (caption.size() > 1 && caption.back() == ':') caption.pop_back();
    const std::string message = CheckMessage(vxui::FromQt(edit->toolTip()), caption, text);
    if (message.empty()) return {};
    vxui::MessageDlg(message, vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
    if (edit->isEnabled()) edit->setFocus();
    return message;
}

bool TPfrUserDefined::ApplyPending()
{
    // With no SubscriberModified set, nothing counts as pending and the result is true. Otherwise
    // the question is asked again after applying, so a failed Apply gives false.
    if (SubscriberModified && SubscriberModified() && ApplySubscriber) ApplySubscriber();
    return !(SubscriberModified && SubscriberModified());
}

void TPfrUserDefined::Button1Click()
{
    // Reload begins by cancelling the subscriber's changes, so any that could not be applied must
    // stop the command here or they would be lost.
    if (!ApplyPending()) return;
    if (ShowDefinitions) ShowDefinitions();
    Reload();
}

void TPfrUserDefined::Reload()
{
    if (CancelSubscriber) CancelSubscriber();
    // Saved first because Unload sets record_ to null.
    IVxDataSource* record = record_;
    Unload();
    Load(record);
    // If rebinding left the subscriber marked as modified, that is applied at once, before the
    // other frames are refreshed.
    if (SubscriberModified && SubscriberModified() && ApplySubscriber) ApplySubscriber();
    if (RefreshScreen) RefreshScreen();
}
