// The import dialog (see TPdgImportQP2cnv.h).
#include "import/dialog/TPdgImportQP2cnv.h"

#include "import/dialog/TPdgTextResults.h"
#include "import/files/QP2ListIndex.h"
#include "import/files/QP2RecordFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

TPdgImportQP2cnv::TPdgImportQP2cnv(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgImportQP2cnv");
    setWindowTitle(QStringLiteral("Import List from QPv2"));
    SetDesignSize(536, 307);
    GroupBox1 = new QGroupBox(QStringLiteral("Lists"), this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 360, 228);
    lb_listnames = new QListWidget(GroupBox1);
    lb_listnames->setObjectName("lb_listnames");
    lb_listnames->setGeometry(8, 20, 344, 200);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    lb_listnames->setFont(courier);
    lb_listnames->viewport()->installEventFilter(this);
    lb_listnames->installEventFilter(this);
    connect(lb_listnames, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { lb_listnamesClick(item); });
    // A tick set by the check box itself is no click on the line.
    connect(lb_listnames, &QListWidget::itemChanged, this, [this](QListWidgetItem*) { itemClicked_ = false; });

    auto makeAction = [this](const char* name, const char* caption, void (TPdgImportQP2cnv::*handler)()) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    actCancel = makeAction("actCancel", "&Cancel", &TPdgImportQP2cnv::actCancelExecute);
    actCheckAll = makeAction("actCheckAll", "Check &All", &TPdgImportQP2cnv::actCheckAllExecute);
    actBrowse = makeAction("actBrowse", "&Browse...", &TPdgImportQP2cnv::actBrowseExecute);
    actImport = makeAction("actImport", "&Import", &TPdgImportQP2cnv::actImportExecute);

    auto makeButton = [this](const char* name, QAction* action, int x) {
        auto* button = new QPushButton(action->text(), this);
        button->setObjectName(name);
        button->setGeometry(x, 244, 84, 25);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] {
            button->setText(action->text());
            button->setEnabled(action->isEnabled());
        });
        return button;
    };
    bbt_browse = makeButton("bbt_browse", actBrowse, 8);
    bbtn_checkuncheckall = makeButton("bbtn_checkuncheckall", actCheckAll, 96);
    bbt_Import = makeButton("bbt_Import", actImport, 184);
    btnCancel = makeButton("btnCancel", actCancel, 284);
    bbt_Import->setDefault(true);

}

TPdgImportQP2cnv::~TPdgImportQP2cnv() = default;

bool TPdgImportQP2cnv::Execute()
{
    lb_listnames->clear();
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    return exec() == QDialog::Accepted;
}

void TPdgImportQP2cnv::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgImportQP2cnv::FormShow()
{
    folder_ = (std::filesystem::path(QDir::homePath().toStdString()) / "QPV2").string();
    actCheckAll->setText(QStringLiteral("Choose &All"));
    if (std::filesystem::exists(ListIndexFileName(folder_))) LoadListNames(folder_);
    else LoadListNames("");
}

void TPdgImportQP2cnv::LoadListNames(const std::string& folder)
{
    const std::string index = folder.empty() ? std::string() : ListIndexFileName(folder);
    std::vector<TQP2ListEntry> entries;
    bool readable = !index.empty() && std::filesystem::exists(index);
    if (readable) {
        try {
            entries = ReadListIndex(index);
        } catch (const EInOutError& e) {
            // A damaged index offers no lists; the box says which file and how.
            vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
            readable = false;
        }
    }
    lb_listnames->clear();
    actImport->setEnabled(readable);
    actCheckAll->setEnabled(readable);
    if (!readable) return;
    GroupBox1->setTitle(vxui::ToQt(index));
    for (const TQP2ListEntry& entry : entries) {
        auto* item = new QListWidgetItem(vxui::ToQt(ListLine(entry)), lb_listnames);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lb_listnames->setFocus();
}

void TPdgImportQP2cnv::actBrowseExecute()
{
    lb_listnames->clear();
    const std::string chosen =
        ChooseFolder ? ChooseFolder(folder_)
                     : QFileDialog::getExistingDirectory(this, QStringLiteral("Select QPv2 Folder"), vxui::ToQt(folder_))
                           .toStdString();
    if (chosen.empty()) return;
    folder_ = chosen;
    LoadListNames(folder_);
}

void TPdgImportQP2cnv::actCheckAllExecute()
{
    const bool tickAll = actCheckAll->text() == QStringLiteral("Choose &All");
    for (int i = 0; i < lb_listnames->count(); ++i) SetTicked(i, tickAll);
    actCheckAll->setText(tickAll ? QStringLiteral("Choose &None") : QStringLiteral("Choose &All"));
}

void TPdgImportQP2cnv::actCancelExecute() { done(QDialog::Rejected); }

void TPdgImportQP2cnv::actImportExecute() { DoImport(folder_); }

std::vector<std::string> TPdgImportQP2cnv::ListLines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < lb_listnames->count(); ++i) lines.push_back(vxui::FromQt(lb_listnames->item(i)->text()));
    return lines;
}

void TPdgImportQP2cnv::SetTicked(int line, bool ticked)
{
    lb_listnames->item(line)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool TPdgImportQP2cnv::Ticked(int line) const { return lb_listnames->item(line)->checkState() == Qt::Checked; }

bool TPdgImportQP2cnv::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: itemClicked_ = true; break;
    case QEvent::MouseMove: itemClicked_ = false; break;
    case QEvent::KeyPress:
        itemClicked_ = false;
        // A typed blank does not tick.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) return true;
        break;
    default: break;
    }
    return TPVxDialog::eventFilter(watched, event);
}

void TPdgImportQP2cnv::lb_listnamesClick(QListWidgetItem* item)
{
    if (!itemClicked_ || !item) return;
    itemClicked_ = false;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TPdgImportQP2cnv::SetControlsEnabled(bool enabled)
{
    for (QAction* action : {actImport, actCheckAll, actCancel, actBrowse}) action->setEnabled(enabled);
    bbt_Import->setEnabled(enabled);
    bbt_browse->setEnabled(enabled);
}

void TPdgImportQP2cnv::DoImport(const std::string& folder)
{
    SetControlsEnabled(false);
    auto finish = [this] {
        SetControlsEnabled(true);
        if (!import_.ImportResults.empty()) {
            if (ShowResults) {
                ShowResults(import_.ImportResults);
            } else {
                TPdgTextResults results(this);
                results.SetTitle(windowTitle().toStdString());
                results.SetGroupCaption("Results");
                results.SetLines(import_.ImportResults);
                results.exec();
            }
            import_.ImportResults.clear();
        }
        import_.ReleaseImportConfig();
    };
    try {
        import_.BeginRun(folder);
        for (int i = 0; i < lb_listnames->count() && !import_.Cancelled(); ++i) {
            if (!Ticked(i)) continue;
            lb_listnames->setCurrentRow(i);
            const std::string line = vxui::FromQt(lb_listnames->item(i)->text());
            if (!import_.ImportList(line.substr(0, 30), ListLineCode(line))) break;
        }
        import_.EndRun();
    } catch (...) {
        import_.EndRun();
        finish();
        throw;
    }
    // A cancelled run closes the dialog as Cancel, any other as OK.
    done(import_.Cancelled() ? QDialog::Rejected : QDialog::Accepted);
    finish();
}
