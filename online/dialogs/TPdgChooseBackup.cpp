// The backup chooser.
#include "online/dialogs/TPdgChooseBackup.h"

#include "foundation/config/utConfig.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/VxMainConfig.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

// Turns a text listing of backups into a two-column grid and gives back the name the user picks.
// SetBackupText keeps the lines that look like entries; FillGrid passes them with the query and
// the sort mode through ListingRows and copies the result into the grid. Searching, resetting, a
// pause in typing and a header click all lead back to FillGrid. The listing, the count and the
// chosen name are read and written under lock_, which is not held while calling another method
// that takes it.
TPdgChooseBackup* dgChooseBackup = nullptr;

namespace {

// Works byte by byte; the cast to unsigned char is needed because toupper is undefined for the
// negative values a plain char can hold.
std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Where a listing line's name ends: at its tab, or at "|" when it has none.
std::size_t SeparatorOf(const std::string& line)
{
    // The tab is looked for first, so a name may itself contain a bar: "a|b", a tab and a date
    // split at the tab. With neither separator the result is npos, which callers take as "not an
    // entry".
    const std::size_t tab = line.find('\t');
    return tab != std::string::npos ? tab : line.find('|');
}

// The backup lines of the service's answer; the shell's own lines around
// them (its prompt, the time the command took) have no separator.
std::vector<std::string> BackupLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline leaves the carriage return of a CR LF ending, which would otherwise end up in
        // the file SaveBackupList writes.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (SeparatorOf(line) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

}  // namespace

TPdgChooseBackup::TPdgChooseBackup(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgChooseBackup");
    setWindowTitle(QStringLiteral("Choose List Backup to Restore"));
    SetDesignSize(700, 400);
    auto* group = new QGroupBox(QStringLiteral("Available List Backups"), this);
    group->setObjectName("GroupBox1");
    group->setGeometry(8, 8, 524, 346);
    auto* find = new QLabel(QStringLiteral("Find:"), group);
    find->setGeometry(8, 24, 40, 20);
    teQuery = new QLineEdit(group);
    teQuery->setObjectName("teQuery");
    teQuery->setGeometry(50, 22, 290, 22);
    auto* btnSearch = new QPushButton(QStringLiteral("&Search"), group);
    btnSearch->setObjectName("btnSearch");
    btnSearch->setGeometry(350, 20, 75, 25);
    btnSearch->setDefault(true);
    auto* btnReset = new QPushButton(QStringLiteral("&Reset"), group);
    btnReset->setObjectName("btnReset");
    btnReset->setGeometry(432, 20, 75, 25);
    sgBackups = new QTableWidget(0, 2, group);
    sgBackups->setObjectName("sgBackups");
    sgBackups->setGeometry(8, 52, 508, 286);
    sgBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells must stay read-only, because actOKExecute takes the chosen name from the cell's text.
    sgBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgBackups->verticalHeader()->hide();
    sgBackups->horizontalHeader()->setDefaultSectionSize(250);
    sgBackups->horizontalHeader()->setSectionsClickable(true);
    sgBackups->setHorizontalHeaderLabels({QStringLiteral("Backup Name"), QStringLiteral("Backup Date")});
    auto* btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(374, 364, 75, 25);
    auto* btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(456, 364, 75, 25);
    tmrKeyPause = new QTimer(this);
    tmrKeyPause->setInterval(175);

    connect(btnSearch, &QPushButton::clicked, this, [this] { actSearchExecute(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { actResetExecute(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    connect(sgBackups, &QTableWidget::cellDoubleClicked, this, [this] { actOKExecute(); });
    connect(sgBackups->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { HeaderClick(column == 0 ? 1 : 2); });
    connect(teQuery, &QLineEdit::textChanged, this, [this] { teQueryChange(); });
    connect(tmrKeyPause, &QTimer::timeout, this, [this] { tmrKeyPauseTimer(); });
}

// ---- the listing, under the lock ----

void TPdgChooseBackup::SetBackupText(const std::string& listing)
{
    {
        // The lock ends with this block: FillGrid takes the same non-recursive mutex and would
        // deadlock if it were still held.
        std::lock_guard<std::mutex> guard(lock_);
        listing_ = BackupLines(listing);
    }
    FillGrid();
}

int TPdgChooseBackup::GetCount()
{
    std::lock_guard<std::mutex> guard(lock_);
    // The rows left by the filter at the last fill, not the lines of the listing.
    return count_;
}

void TPdgChooseBackup::SaveBackupList(const std::string& fileName)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Writes the kept lines unfiltered, including entries the grid does not show.
    SaveStringsToFile(listing_, fileName);
}

std::string TPdgChooseBackup::GetListName()
{
    std::lock_guard<std::mutex> guard(lock_);
    return listName_;
}

void TPdgChooseBackup::SetListName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(lock_);
    listName_ = name;
}

// ---- the rows ----

std::string TPdgChooseBackup::ShownDate(const std::string& isoUtc)
{
    // The fields start at zero, so a date without a time counts as midnight. With fewer than three
    // numbers read, the text is given back unchanged.
    std::tm utc {};
    if (std::sscanf(isoUtc.c_str(), "%d-%d-%d %d:%d:%d", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                    &utc.tm_min, &utc.tm_sec) < 3)
        return isoUtc;
    // A tm counts years from 1900 and months from 0: 2024-03-05 becomes 124 and 2.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    std::tm shown = utc;
    // A time the system cannot convert is shown as read.
    const std::time_t at = ::timegm(&utc);
    if (at != static_cast<std::time_t>(-1)) ::localtime_r(&at, &shown);
    // Midnight is shown as hour 0 and noon as 12: hour 0 gives 0 AM, 12 gives 12 PM and 15 gives 3
    // PM.
    const int hour = shown.tm_hour % 12 == 0 ? (shown.tm_hour == 0 ? 0 : 12) : shown.tm_hour % 12;
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %d:%02d:%02d %s", shown.tm_mon + 1, shown.tm_mday,
                  shown.tm_year + 1900, hour, shown.tm_min, shown.tm_sec, shown.tm_hour < 12 ? "AM" : "PM");
    return text;
}

// The filter must come in capitals, since it is searched for in the upper-cased name. Sort modes 0
// and 1 are name ascending and descending, 2 and 3 are date ascending and descending.
std::vector<TPdgChooseBackup::TBackupRow> TPdgChooseBackup::ListingRows(const std::vector<std::string>& lines,
                                                                        const std::string& filter, int sortMode)
{
    std::vector<TBackupRow> rows;
    for (const std::string& line : lines) {
        const std::size_t separator = SeparatorOf(line);
        if (separator == std::string::npos) continue;
        TBackupRow row;
        row.name = Trim(line.substr(0, separator));
        if (row.name.size() > 2 && row.name.compare(0, 2, "./") == 0) row.name.erase(0, 2);
        row.dateText = Trim(line.substr(separator + 1));
        // Drops the fraction before the text is converted and used as sort key: "2024-03-05
        // 10:20:30.125" becomes "2024-03-05 10:20:30".
        if (const std::size_t dot = row.dateText.find('.'); dot != std::string::npos) row.dateText.resize(dot);
        row.shownDate = ShownDate(row.dateText);
        const std::string upper = Upper(row.name);
        // Leaves out names ending in these twelve characters in any case, whatever the filter
        // says.
        if (upper.size() >= 12 && upper.compare(upper.size() - 12, 12, "TESTLIST.ZCB") == 0) continue;
        if (!filter.empty() && upper.find(filter) == std::string::npos) continue;
        rows.push_back(row);
    }
    // Dates sort by the listing's own text, where year-first order is time order. The shown form
    // would put 02/01/2024 before 12/31/2023.
    auto key = [sortMode](const TBackupRow& row) { return sortMode < 2 ? Upper(row.name) : row.dateText; };
    const bool descending = sortMode == 1 || sortMode == 3;
    std::stable_sort(rows.begin(), rows.end(), [&](const TBackupRow& a, const TBackupRow& b) {
        // Descending swaps the operands rather than negating the result, so equal keys still
        // compare false, as the sort requires, and keep their listing order.
        return descending ? key(b) < key(a) : key(a) < key(b);
    });
    return rows;
}

void TPdgChooseBackup::FillGrid()
{
    // Stops a fill from starting inside another one.
    if (filling_) return;
    filling_ = true;
    sgBackups->setHorizontalHeaderLabels({QStringLiteral("Backup Name"), QStringLiteral("Backup Date")});
    const std::string filter = Upper(vxui::FromQt(teQuery->text()));
    {
        std::lock_guard<std::mutex> guard(lock_);
        rows_ = ListingRows(listing_, filter, sortMode_);
        // Kept beside rows_ so that GetCount can answer under the lock without touching the rows.
        count_ = static_cast<int>(rows_.size());
    }
    sgBackups->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        // The table owns the new item and deletes the one it replaces.
        sgBackups->setItem(r, 0, new QTableWidgetItem(vxui::ToQt(rows_[r].name)));
        sgBackups->setItem(r, 1, new QTableWidgetItem(vxui::ToQt(rows_[r].shownDate)));
    }
    filling_ = false;
}

// ---- actions ----

void TPdgChooseBackup::actOKExecute()
{
    const int row = sgBackups->currentRow();
    // currentRow is -1 while nothing is selected; the dialog then stays open.
    if (row < 0 || row >= sgBackups->rowCount()) {
        vxui::MessageDlg("You did not choose a list backup to restore.", vxui::MsgDlgType::mtWarning, vxui::mbCancel,
                         this);
        return;
    }
    SetListName(vxui::FromQt(sgBackups->item(row, 0)->text()));
    done(QDialog::Accepted);
}

void TPdgChooseBackup::actCancelExecute()
{
    done(QDialog::Rejected);
}

void TPdgChooseBackup::actSearchExecute()
{
    FillGrid();
    teQuery->setFocus();
    // With the query selected, the next typing replaces it.
    teQuery->selectAll();
}

void TPdgChooseBackup::actResetExecute()
{
    // clear() emits textChanged at once; the flag keeps teQueryChange from starting the timer for
    // a fill that is done right here.
    resetting_ = true;
    teQuery->clear();
    FillGrid();
    resetting_ = false;
}

void TPdgChooseBackup::teQueryChange()
{
    if (resetting_ || !ConfigTree || !GetConfigBool("User.AutoSearch")) return;
    // Restarting makes the 175 ms count from the last keystroke, so quick typing causes one fill
    // rather than one per letter.
    tmrKeyPause->stop();
    tmrKeyPause->start();
}

void TPdgChooseBackup::tmrKeyPauseTimer()
{
    // The timer repeats by itself, so it is stopped to give one fill per pause.
    tmrKeyPause->stop();
    if (!teQuery->text().isEmpty())
        FillGrid();
    else
        actResetExecute();
}

void TPdgChooseBackup::HeaderClick(int place)
{
    // A click on the column already sorted reverses it; a click on the other starts ascending:
    // from mode 1, the date column gives 2, then 3.
    if (place == 1)
        sortMode_ = sortMode_ == 0 ? 1 : 0;
    else if (place == 2)
        sortMode_ = sortMode_ == 2 ? 3 : 2;
    else
        return;
    actSearchExecute();
}

void TPdgChooseBackup::FormActivate()
{
    TPVxDialog::FormActivate();
    teQuery->setFocus();
    // Preselects the first row, so OK has a choice without a click.
    if (sgBackups->rowCount() > 0) sgBackups->setCurrentCell(0, 0);
}

void TPdgChooseBackup::FormClose()
{
    TPVxDialog::FormClose();
    // Empties the query for the next opening without arming the search timer.
    resetting_ = true;
    teQuery->clear();
    resetting_ = false;
}
