/*
 * Gives dialogs a help pane that follows the mouse, plus help keys handled before the focused
 * control sees them. Activation installs the dialog as event filter on its widgets and hiding
 * removes it; in between, mouse moves lead through ShowComponentHelp and GetFullNodeName to
 * ShowHelp, which looks up a dotted path of object names. The explanations live in one table
 * shared by all dialogs of the process and are read again when the file's time stamp changes.
 * Object names are therefore part of the help keys: renaming a widget detaches its explanation.
 */
#include "foundation/forms/VxDialog.h"

#include "foundation/forms/TPVxDateTimePicker.h"
#include "foundation/forms/VxDataAwareEdit.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/forms/TPVxCalendar.h"
#include "platform/os/Processes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QXmlStreamReader>

#include <unistd.h>

#include <stdexcept>
#include <vector>

const char* const TPVxDialog::kAnnotatorFile = "Annotator.exe";
// Tried in this order, and the first folder holding the file wins. The relative entries are
// resolved against the process's working directory.
const char* const TPVxDialog::kAnnotatorFolders[9] = {
    "./",
    "../Annotator/",
    "/Program Files/Vextorial/Annotator/",
    "/Program Files (x86)/Vextorial/Annotator/",
    "../annotator/trunk/dist/",
    "../../annotator/trunk/dist/",
    "../../../annotator/trunk/dist/",
    "../../../../annotator/trunk/dist/",
    "../../../../../annotator/trunk/dist/",
};

namespace {

constexpr int kDesignWidth = 560;
constexpr int kDesignHeight = 371;
constexpr int kPaneLeftFromRight = 160;  // the pane's left edge: 400 of 560

// The help table of the process: keys and their explanations, index for
// index, and the time stamp of the file they were read from.
struct HelpTable {
    // Both vectors must keep the same length, since an index found in one is used in the other.
    std::vector<std::string> keys;
    std::vector<std::string> explanations;
    // 0 stands for not read yet and makes the next ParseHelpFile read the file.
    qint64 stamp = 0;
    std::string path;
};

HelpTable& Help()
{
    static HelpTable table;
    return table;
}

void Warn(const std::string& text)
{
    vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbCancel);
}

bool InSupportMode()
{
    return TPVxUserData().IsSupportMode();
}

// The entry of `key`, appended with an empty explanation when new.
size_t EntryOf(HelpTable& table, const std::string& key)
{
    // A name that occurs again finds its earlier entry, so the explanations of both elements are
    // joined under one key.
    for (size_t i = table.keys.size(); i-- > 0;) {
        if (table.keys[i] == key)
            return i;
    }
    table.keys.push_back(key);
    table.explanations.emplace_back();
    return table.keys.size() - 1;
}

// Walks the document in order: a "control" element opens the entry of its
// name; text after an "explanation" element begins, up to the next
// element, joins that entry's explanation. False when not well formed.
bool ReadHelp(QFile& file, HelpTable& into)
{
    QXmlStreamReader reader(&file);
    // -1 means no entry is open; the explanation of a control element without a name is then
    // dropped.
    long current = -1;
    QString lastElement;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            lastElement = reader.name().toString();
            if (lastElement == QLatin1String("control")) {
                current = -1;
                const QStringView name = reader.attributes().value(QLatin1String("name"));
                if (!name.isEmpty())
                    current = static_cast<long>(EntryOf(into, vxui::FromQt(name.toString())));
            }
            break;
        case QXmlStreamReader::Characters:
            // Text in CDATA sections is skipped. Any other start element inside an explanation
            // ends the collecting, because lastElement no longer matches.
            if (!reader.isCDATA() && lastElement == QLatin1String("explanation") && current >= 0)
                into.explanations[static_cast<size_t>(current)] += vxui::FromQt(reader.text().toString());
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

bool IsHookedKind(const QWidget* widget)
{
    // Labels must be decided first: QLabel derives from QFrame, so a plain text label would
    // otherwise pass the QFrame test below.
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return !label->pixmap().isNull();  // images show help, labels never do
    return dynamic_cast<const VxDataAwareEdit*>(widget) != nullptr ||
           dynamic_cast<const TPVxDateTimePicker*>(widget) != nullptr ||
           dynamic_cast<const TPVxCalendar*>(widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QGroupBox*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QTabBar*>(widget) != nullptr ||
           qobject_cast<const QTabWidget*>(widget) != nullptr ||
           qobject_cast<const QFrame*>(widget) != nullptr ||
           widget->inherits("QAbstractSpinBox") ||
           (widget->parentWidget() != nullptr && widget->parentWidget()->inherits("QStackedWidget"));
}

// Recognises the help pane and its frame, which are left out of hover help so that moving the
// mouse onto the pane does not replace the text being read.
bool IsPane(const QObject* object)
{
    const QString name = object->objectName();
    return name == QLatin1String("mtVxExplanation") || name == QLatin1String("gbVxExplanation");
}

}  // namespace

// --- creation --------------------------------------------------------------

TPVxDialog::TPVxDialog(QWidget* parent) : QDialog(parent)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    gbVxExplanation_ = new QGroupBox(QStringLiteral("Quick Help"), this);
    // The name is what IsPane compares, so the two must change together.
    gbVxExplanation_->setObjectName("gbVxExplanation");
    mtVxExplanation_ = new QPlainTextEdit(gbVxExplanation_);
    mtVxExplanation_->setObjectName("mtVxExplanation");
    mtVxExplanation_->setReadOnly(true);
    mtVxExplanation_->setFrameShape(QFrame::NoFrame);
    // Keeps the pane out of the tab order and the focus on the control being explained.
    mtVxExplanation_->setFocusPolicy(Qt::NoFocus);
    QPalette face = mtVxExplanation_->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    mtVxExplanation_->setPalette(face);
    mtVxExplanation_->setPlainText(QStringLiteral("Quick help"));
    cbVxShowExplanation_ = new QCheckBox(QStringLiteral("Show Quick Help"), this);
    cbVxShowExplanation_->setObjectName("cbVxShowExplanation");

    setFixedSize(kDesignWidth, kDesignHeight);
    gbVxExplanation_->setGeometry(400, 8, 153, 313);
    mtVxExplanation_->setGeometry(8, 24, 137, 313 - 32);
    cbVxShowExplanation_->setGeometry(16, 336, 113, 17);
    // Comes last because it uses the pane and the check box created above.
    FormCreate();
}

TPVxDialog::~TPVxDialog() = default;

// Takes the full size including the pane; with the box unchecked the dialog is made narrower by
// the pane's share. The offsets reproduce the constructor's layout: 560 by 371 puts the pane at
// 560 - 160 = 400 with height 371 - 58 = 313, and the check box at 371 - 35 = 336.
void TPVxDialog::SetDesignSize(int width, int height)
{
    const bool shown = cbVxShowExplanation_->isChecked();
    setFixedSize(shown ? width : width - kVxExplanationWidth, height);
    gbVxExplanation_->setGeometry(width - kPaneLeftFromRight, 8, 153, height - 58);
    mtVxExplanation_->setGeometry(8, 24, 137, gbVxExplanation_->height() - 32);
    cbVxShowExplanation_->move(16, height - 35);
}

void TPVxDialog::FormCreate()
{
    lastHelpComponent_ = nullptr;
    HelpLocked = false;
    mtVxExplanation_->clear();
    const bool shown = TPVxUserData().GetShowExplanations();
    cbVxShowExplanation_->setChecked(shown);
    if (!shown)
        ToggleDialogExplanation(this, false);  // the pane lies beyond the edge, never hidden
    // Only now, so that setting the box above stores nothing.
    connect(cbVxShowExplanation_, &QCheckBox::toggled, this, [this] { cbVxShowExplanationClick(); });
    ParseHelpFile();
}

// Runs on every change of the box, whether by click, by F1 or from FormActivate. The toggled
// signal comes only when the state really changes, so the dialog is not resized twice in the same
// direction.
void TPVxDialog::cbVxShowExplanationClick()
{
    const bool shown = cbVxShowExplanation_->isChecked();
    ToggleDialogExplanation(this, shown);
    TPVxUserData().SetShowExplanations(shown);
}

// --- activation and closing ------------------------------------------------

void TPVxDialog::FormActivate()
{
    mtVxExplanation_->setFixedHeight(gbVxExplanation_->height() - 32);
    const bool stored = TPVxUserData().GetShowExplanations();
    if (cbVxShowExplanation_->isChecked() != stored)
        cbVxShowExplanation_->setChecked(stored);  // another dialog changed it
    // Repeated at each activation to reach controls created since the last one. Installing the
    // same filter again only moves it, so events still arrive once per widget.
    ProcessComponents();
    ParseHelpFile();
    ShowComponentHelp(this);
}

void TPVxDialog::FormClose()
{
    DeprocessComponents();
}

bool TPVxDialog::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

// Any hide removes the hooks; the next activation installs them again.
void TPVxDialog::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    FormClose();
}

// Hover help on the dialog and the controls that show help; every control
// of the dialog passes its keys through the dialog first.
void TPVxDialog::ProcessComponents()
{
    // Without tracking, Qt delivers mouse moves only while a button is pressed, and hovering would
    // show nothing.
    setMouseTracking(true);
    installEventFilter(this);
    for (QWidget* widget : findChildren<QWidget*>()) {
        widget->installEventFilter(this);
        if (!IsPane(widget) && IsHookedKind(widget))
            widget->setMouseTracking(true);
    }
    hooked_ = true;
}

void TPVxDialog::DeprocessComponents()
{
    // Lets FormClose run more than once, for example directly and again through hideEvent.
    if (!hooked_)
        return;
    removeEventFilter(this);
    for (QWidget* widget : findChildren<QWidget*>())
        widget->removeEventFilter(this);
    hooked_ = false;
}

bool TPVxDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseMove) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(e);
        // Only the control right under the mouse: a label passes its moves
        // to its parent, and labels never show help.
        if (widget != nullptr && widget->childAt(mouse->position().toPoint()) == nullptr &&
            (widget == this || (!IsPane(widget) && IsHookedKind(widget))))
            MouseMoved(widget);
    } else if (e->type() == QEvent::KeyPress && watched == (focusWidget() != nullptr ? focusWidget() : this)) {
        // Keys reach the dialog before the control that has the focus; a key
        // the control leaves alone travels on to its parents unseen.
        auto* keyEvent = static_cast<QKeyEvent*>(e);
        // FormKeyDown gets a copy it may set to zero; zero afterwards means the key was used, and
        // the control never sees it.
        int key = keyEvent->key();
        FormKeyDown(key, keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (key == 0)
            return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TPVxDialog::MouseMoved(QObject* sender)
{
    if (qobject_cast<QWidget*>(sender) == nullptr)
        return;
    ShowComponentHelp(sender);
}

// --- keys ------------------------------------------------------------------

void TPVxDialog::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_F1) {
        cbVxShowExplanation_->toggle();
        key = 0;
        return;
    }
    // Outside support mode F5 and F9 are left untouched and reach the focused control.
    if ((key != Qt::Key_F9 && key != Qt::Key_F5) || !InSupportMode())
        return;
    if (key == Qt::Key_F5) {
        // The pane is refreshed only when the file was read anew; F5 is consumed either way.
        if (ParseHelpFile())
            ShowHelp(CurrentHelpKey);
        key = 0;
        return;
    }
    if (shift == Qt::AltModifier) {
        SetPaneText(vxui::ToQt(CurrentHelpKey));
    } else if (shift == Qt::ControlModifier) {
        QWidget* active = focusWidget();
        SetPaneText(active != nullptr ? active->objectName() : QString());
    } else if (shift == Qt::NoModifier) {
        LaunchAnnotator();
    }
    // F9 is consumed even with a modifier combination that has no action, such as Shift.
    key = 0;
}

// A code missing from the table still gives a message, with empty brackets: 7 becomes "Error 7
// ()".
std::string TPVxDialog::AnnotatorErrorText(int result)
{
    static const struct {
        int result;
        const char* name;
    } kNames[] = {
        {0, "OS is out of memory or resources"}, {2, "ERROR_FILE_NOT_FOUND"}, {3, "SE_ERR_PNF"},
        {5, "SE_ERR_ACCESSDENIED"}, {8, "SE_ERR_OOM"}, {11, "ERROR_BAD_FORMAT"},
        {26, "SE_ERR_SHARE"}, {27, "SE_ERR_ASSOCINCOMPLETE"}, {28, "SE_ERR_DDETIMEOUT"},
        {29, "SE_ERR_DDEFAIL"}, {30, "SE_ERR_DDEBUSY"}, {31, "SE_ERR_NOASSOC"},
    };
    std::string name;
    for (const auto& entry : kNames) {
        if (entry.result == result)
            name = entry.name;
    }
    return "Error " + std::to_string(result) + " (" + name + ") occurred when launching the Annotator.";
}

// The editor is started with an argument vector: the help file's full
// path, then "+" and the current help key.
void TPVxDialog::LaunchAnnotator()
{
    std::string found;
    for (const char* folder : kAnnotatorFolders) {
        const std::string candidate = std::string(folder) + kAnnotatorFile;
        if (QFileInfo(QString::fromStdString(candidate)).isFile()) {
            found = candidate;
            break;
        }
    }
    if (found.empty()) {
        Warn("Unable to locate the Vextorial Annotator.");
        return;
    }
    // Results below 32 count as failures, so 33 stands for success. The two failures detected here
    // are mapped to table codes: 5 for a file that may not be executed, 11 for a program that did
    // not start.
    int result = 33;
    if (::access(found.c_str(), X_OK) != 0)
        result = 5;
    else if (vxos::StartProgram({found, HelpFilePath(), "+" + CurrentHelpKey}) < 0)
        result = 11;
    if (result < 32)
        Warn(AnnotatorErrorText(result));
}

// --- help lookup -------------------------------------------------------------

std::string TPVxDialog::HelpFilePath()
{
    const HelpTable& table = Help();
    // An empty path selects the default below the program folder.
    return table.path.empty() ? GetProgramDir() + "/xmlhelp/RoriravidevHelp.xml" : table.path;
}

void TPVxDialog::SetHelpFilePath(const std::string& path)
{
    HelpTable& table = Help();
    table.path = path;
    // Forces the next ParseHelpFile to read the new file; until then the old entries stay in use.
    table.stamp = 0;
}

// Reads the help file if its time stamp differs from the one last read. True means a changed file
// was processed, even if it was not well formed; in that case the previous entries stay in place.
bool TPVxDialog::ParseHelpFile()
{
    HelpTable& table = Help();
    const QString path = QString::fromStdString(HelpFilePath());
    const QFileInfo info(path);
    const qint64 stamp = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
    if (stamp == table.stamp)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is passed over silently; only one that exists but cannot be opened is
        // reported.
        if (info.exists())
            Warn("Unable to create an XML parser context for RoriravidevHelp.xml");
        return false;
    }
    // Stored before parsing, so a broken file is reported once per change and not at every
    // activation.
    table.stamp = stamp;
    // Parsed into a separate table, so that a failure halfway leaves the shared one as it was.
    HelpTable read;
    try {
        if (!ReadHelp(file, read)) {
            Warn("RoriravidevHelp.xml is not well formed");
            return true;
        }
    } catch (const std::exception&) {
        Warn("An exception occurred while attempting to parse\r\nthe explanation help file. As a result, hover\r\n"
             "help explanations will not be shown.");
        return false;
    }
    table.keys = std::move(read.keys);
    table.explanations = std::move(read.explanations);
    return true;
}

void TPVxDialog::SetPaneText(const QString& text)
{
    mtVxExplanation_->setPlainText(text);
}

std::string TPVxDialog::ExplanationText() const
{
    return vxui::FromQt(mtVxExplanation_->toPlainText());
}

// Looks for the nearest explanation by shortening the key from the right: "Dlg.gbMain.edName",
// then "Dlg.gbMain", then "Dlg". An entry with an empty explanation counts as not found.
// CurrentHelpKey ends up as the key that matched, or empty when none did.
void TPVxDialog::ShowHelp(const std::string& key)
{
    const HelpTable& table = Help();
    // The copy matters: F5 passes CurrentHelpKey itself by reference, and it is assigned at the
    // end.
    std::string working = key;
    std::string explanation;
    while (explanation.empty() && !working.empty()) {
        for (size_t i = table.keys.size(); i-- > 0;) {
            if (table.keys[i] == working) {
                explanation = table.explanations[i];
                break;
            }
        }
        if (explanation.empty()) {
            const size_t dot = working.rfind('.');
            working = dot == std::string::npos ? std::string() : working.substr(0, dot);
        }
    }
    // CurrentHelpKey still holds the previous key here, so this test must stay ahead of the
    // assignment below.
    const bool pageKey = CurrentHelpKey.size() >= 2 &&
                         (CurrentHelpKey.ends_with(".0") || CurrentHelpKey.ends_with(".1"));
    if (pageKey && explanation.empty())
        return;  // a page's help stays until another explanation is found
    // Locking freezes only the visible text; the current key still moves on.
    if (!HelpLocked)
        SetPaneText(vxui::ToQt(explanation));
    CurrentHelpKey = working;
}

// Builds the path from the window down, as in "Dlg.gbMain.edName". The enclosing window's name is
// the first part, and nothing above that window is added. An unnamed component yields a path
// ending in a dot, which ShowHelp strips in its first step.
void TPVxDialog::GetFullNodeName(const QObject* component, std::string& name)
{
    name = vxui::FromQt(component->objectName());
    const auto* widget = qobject_cast<const QWidget*>(component);
    // An object that is not a widget, such as an action, gets only its own name.
    const QObject* parent = widget != nullptr && !widget->isWindow() ? component->parent() : nullptr;
    while (parent != nullptr) {
        // Qt's own unnamed containers (layouts' hosts, viewports) are no part of a path.
        if (!parent->objectName().isEmpty())
            name = vxui::FromQt(parent->objectName()) + "." + name;
        const auto* parentWidget = qobject_cast<const QWidget*>(parent);
        parent = parentWidget != nullptr && parentWidget->isWindow() ? nullptr : parent->parent();
    }
}

// Mouse moves arrive in quick succession, so a repeated component returns -1 at once without
// another lookup. Otherwise the result is the component's index among the dialog's descendants,
// which is also -1 for the dialog itself.
int TPVxDialog::ShowComponentHelp(QObject* component)
{
    if (component == lastHelpComponent_)
        return -1;
    lastHelpComponent_ = component;
    std::string path;
    GetFullNodeName(component, path);
    ShowHelp(path);
    const QList<QObject*> components = findChildren<QObject*>();
    return static_cast<int>(components.lastIndexOf(component));
}

// Shows help for a part of a control that is no object of its own: item "1" of "Dlg.tabs" looks up
// "Dlg.tabs.1". lastHelpComponent_ stays unchanged, so if it is already this control, further
// mouse moves over it leave the item's help standing.
void TPVxDialog::SubNodeHelp(QObject* control, const std::string& item)
{
    std::string path;
    GetFullNodeName(control, path);
    ShowHelp(path + "." + item);
}

// Lists the path of each named descendant, one per line. It writes to the pane directly, so
// neither HelpLocked nor CurrentHelpKey plays a part.
void TPVxDialog::ShowAllComponents()
{
    QStringList paths;
    for (QObject* child : findChildren<QObject*>()) {
        if (child->objectName().isEmpty())
            continue;
        std::string path;
        GetFullNodeName(child, path);
        paths.append(vxui::ToQt(path));
    }
    SetPaneText(paths.join('\n'));
}

// Puts the dotted path of the last component into the pane, not its explanation; without such a
// component the pane is emptied.
void TPVxDialog::RefreshHelp()
{
    std::string path;
    if (lastHelpComponent_)
        GetFullNodeName(lastHelpComponent_, path);
    SetPaneText(vxui::ToQt(path));
}
