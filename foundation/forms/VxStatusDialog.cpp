// TPVxStatusDialog: the program's progress window (see VxStatusDialog.h).
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/forms/VxStatusLogs.h"

#include "base/VxException.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/os/SideFiles.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/QtText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

TPVxStatusDialog* gProgramWide = nullptr;

std::mutex gBriefLogsLock;
std::set<std::string> gBriefLogs;

bool IsBriefLog(const std::string& path)
{
    std::lock_guard<std::mutex> guard(gBriefLogsLock);
    return gBriefLogs.count(path) != 0;
}
std::function<bool()> gNoOneToWaitFor;
std::mutex gErrorWatchLock;
std::function<void(const std::string&)> gErrorLineWatch;

constexpr const char* kStartTask = "Working, please wait.";
constexpr int kSmallHeight = 187;
constexpr int kDetailsGrowth = 185;
constexpr int kWidth = 400;

const char* KindText(int kind)
{
    switch (kind) {
    case slTask: return " Task: ";
    case slInformation: return " Information: ";
    case slProgress: return " Progress: ";
    case slError: return " Error: ";
    }
    return " ";
}

}  // namespace

TPVxStatusDialog* TPVxStatusDialog::ProgramWide()
{
    return gProgramWide;
}

void TPVxStatusDialog::SetProgramWide(TPVxStatusDialog* dialog)
{
    gProgramWide = dialog;
}

TPVxStatusDialog::TPVxStatusDialog(QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      owner_(owner),
      ownerGiven_(owner != nullptr)
{
    setObjectName("PVxStatusDialog");
    BuildControls();
    lastActivity_ = Now();
    // Start values in this order; the first task line comes before any log.
    SetEnableCancel(true);
    SetIsCancelled(false);
    SetLogFile({});
    SetOnCancel({});
    SetThreadedCall(false);
    AddLine(kStartTask, slTask);
    SetProgress(0);
    SetMax(10);
    SetStatusLine2Visible(false);
    SetStatusLine3Visible(false);
    if (gProgramWide != nullptr && gProgramWide != this)
        SetLogFile(gProgramWide->GetLogFile());
}

TPVxStatusDialog::~TPVxStatusDialog()
{
    if (gProgramWide == this)
        gProgramWide = nullptr;
    if (disabledOwner_ && owner_)
        owner_->setEnabled(true);
}

void TPVxStatusDialog::BuildControls()
{
    setFixedSize(kWidth, kSmallHeight);
    tabFrame_ = new QFrame(this);
    tabFrame_->setObjectName("pcStatus");
    tabFrame_->setFrameShape(QFrame::StyledPanel);
    tabFrame_->setGeometry(8, 8, kWidth - 16, 140);

    gbStatus_ = new QGroupBox(QStringLiteral("Status"), tabFrame_);
    gbStatus_->setObjectName("gbStatus");
    gbStatus_->setGeometry(8, 4, kWidth - 32, 128);
    for (int i = 0; i < 3; ++i) {
        lblStatus_[i] = new QLabel(gbStatus_);
        lblStatus_[i]->setObjectName(QStringLiteral("lblStatus%1").arg(i + 1));
        // As wide as the room a status line is fitted into.
        lblStatus_[i]->setGeometry(8, 20 + 22 * i, gbStatus_->width() - 16, 18);
    }
    pbProgress_ = new QProgressBar(gbStatus_);
    pbProgress_->setObjectName("pbProgress");
    pbProgress_->setGeometry(8, 92, gbStatus_->width() - 16, 20);
    pbProgress_->setTextVisible(false);

    gbDetails_ = new QGroupBox(QStringLiteral("Details"), tabFrame_);
    gbDetails_->setObjectName("gbDetails");
    gbDetails_->setGeometry(8, 138, kWidth - 32, 180);
    mmDetails_ = new QPlainTextEdit(gbDetails_);
    mmDetails_->setObjectName("mmDetails");
    mmDetails_->setReadOnly(true);
    mmDetails_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmDetails_->setGeometry(8, 20, gbDetails_->width() - 16, 152);

    cbShowDetails_ = new QCheckBox(QStringLiteral("Show &Details"), this);
    cbShowDetails_->setObjectName("cbShowDetails");
    cbShowDetails_->setGeometry(8, 158, 200, 20);
    connect(cbShowDetails_, &QCheckBox::toggled, this, [this](bool on) { ApplyShowDetails(on); });

    actCancel_ = new QAction(QStringLiteral("&Cancel"), this);
    actCancel_->setObjectName("actCancel");
    connect(actCancel_, &QAction::triggered, this, [this] { actCancelExecute(); });
    btnCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel_->setObjectName("btnCancel");
    btnCancel_->setGeometry(kWidth - 88, 152, 80, 25);
    btnCancel_->setDefault(true);
    connect(btnCancel_, &QPushButton::clicked, actCancel_, &QAction::trigger);
    connect(actCancel_, &QAction::changed, this, [this] {
        btnCancel_->setEnabled(actCancel_->isEnabled());
        btnCancel_->setText(actCancel_->text());
    });

    // Ctrl+A and Ctrl+C over the details wherever the focus is.
    auto* selectAll = new QAction(this);
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(selectAll, &QAction::triggered, mmDetails_, &QPlainTextEdit::selectAll);
    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copy, &QAction::triggered, mmDetails_, &QPlainTextEdit::copy);
    addAction(selectAll);
    addAction(copy);

    tmrIdle_ = new QTimer(this);
    tmrIdle_->setObjectName("tmrIdle");
    tmrIdle_->setInterval(100);
    connect(tmrIdle_, &QTimer::timeout, this, [] { QCoreApplication::processEvents(); });
}

// --- guarded properties --------------------------------------------------

std::string TPVxStatusDialog::GetTask() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return task_;
}

void TPVxStatusDialog::SetTask(const std::string& task)
{
    AddLine(task, slTask);
    {
        std::lock_guard<std::mutex> guard(lock_);
        buttonCaption_ = "&Cancel";
        statusLines_[1].clear();
        statusLines_[2].clear();
    }
    RequestRepaint();
}

std::int64_t TPVxStatusDialog::GetMax() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return max_;
}

void TPVxStatusDialog::SetMaxLocked(std::int64_t value)
{
    max_ = value;
    if (value < 0) {
        barMax_ = 0;
        barScale_ = 1.0;
    } else if (value > INT_MAX) {
        barMax_ = INT_MAX;
        barScale_ = static_cast<double>(value) / INT_MAX;
    } else {
        barMax_ = static_cast<int>(value);
        barScale_ = 1.0;
    }
}

void TPVxStatusDialog::SetMax(std::int64_t value)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        SetMaxLocked(value);
    }
    RequestRepaint();
}

std::int64_t TPVxStatusDialog::GetProgress() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return progress_;
}

void TPVxStatusDialog::SetProgressLocked(std::int64_t value)
{
    progress_ = value;
    const double position = barScale_ > 1.0 ? std::round(static_cast<double>(value) / barScale_)
                                            : static_cast<double>(value);
    barPosition_ = static_cast<int>(std::clamp(position, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

void TPVxStatusDialog::SetProgress(std::int64_t value)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        SetProgressLocked(value);
    }
    RequestRepaint();
}

std::vector<std::string> TPVxStatusDialog::GetLines() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
}

bool TPVxStatusDialog::GetIsCancelled() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return isCancelled_;
}

void TPVxStatusDialog::SetIsCancelled(bool value)
{
    std::lock_guard<std::mutex> guard(lock_);
    isCancelled_ = value;
}

bool TPVxStatusDialog::GetEnableCancel() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return enableCancel_;
}

void TPVxStatusDialog::SetEnableCancel(bool value)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        enableCancel_ = value;
    }
    RequestRepaint();
}

void TPVxStatusDialog::SetOnCancel(TNotifyEvent handler)
{
    std::lock_guard<std::mutex> guard(lock_);
    onCancel_ = std::move(handler);
}

bool TPVxStatusDialog::GetThreadedCall() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return threadedCall_;
}

void TPVxStatusDialog::SetThreadedCall(bool value)
{
    std::lock_guard<std::mutex> guard(lock_);
    threadedCall_ = value;
}

std::string TPVxStatusDialog::GetLogFile() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return logFile_;
}

void KeepStatusLogBrief(const std::string& path)
{
    if (path.empty()) return;
    std::lock_guard<std::mutex> guard(gBriefLogsLock);
    gBriefLogs.insert(path);
}

void TPVxStatusDialog::SetLogFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    logFile_ = path;
}

void TPVxStatusDialog::SetStatusLine2Visible(bool visible)
{
    vxui::RunOnMainThread([label = QPointer<QLabel>(lblStatus_[1]), visible] {
        if (label)
            label->setVisible(visible);
    });
}

void TPVxStatusDialog::SetStatusLine3Visible(bool visible)
{
    vxui::RunOnMainThread([label = QPointer<QLabel>(lblStatus_[2]), visible] {
        if (label)
            label->setVisible(visible);
    });
}

TDateTime TPVxStatusDialog::LastActivity() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return lastActivity_;
}

// --- lines ---------------------------------------------------------------

void TPVxStatusDialog::WriteLogLine(const std::string& text, int kind) const
{
    const std::string path = GetLogFile();
    if (path.empty() || (kind == slInformation && IsBriefLog(path)))
        return;
    const std::string line = DateTimeToStrUS(Now()) + KindText(kind) + VisibleLogLine(text) + "\r\n";
    try {
        vxos::AppendToSideFile(path, line);
    } catch (const EVxException& e) {
        throw EVxException(std::string("Cannot write the status log: ") + e.what());
    }
}

void TPVxStatusDialog::AddLine(const std::string& text, int kind)
{
    const bool onMainThread = vxui::IsMainThread() && thread() == QThread::currentThread();
    if (onMainThread)
        tmrIdle_->stop();
    WriteLogLine(text, kind);
    if (kind == slError) {
        std::function<void(const std::string&)> watch;
        {
            std::lock_guard<std::mutex> guard(gErrorWatchLock);
            watch = gErrorLineWatch;
        }
        if (watch) watch(text);
    }
    bool threaded;
    {
        std::lock_guard<std::mutex> guard(lock_);
        switch (kind) {
        case slTask:
            task_ = text;
            statusLines_[0] = text;
            statusLines_[1].clear();
            statusLines_[2].clear();
            SetProgressLocked(0);
            SetMaxLocked(0);
            lines_.clear();
            reload_ = true;
            break;
        case slProgress:
            SetProgressLocked(progress_ + 1);
            statusLines_[1] = text;
            statusLines_[2].clear();
            break;
        default:
            statusLines_[2] = text;
            break;
        }
        lines_.push_back(text);
        lastActivity_ = Now();
        threaded = threadedCall_;
    }
    // A main-thread feeder keeps the window alive between its own steps.
    if (!threaded && onMainThread) {
        QCoreApplication::processEvents();
        tmrIdle_->start(100);
    }
    RequestRepaint();
}

// --- painting ------------------------------------------------------------

void TPVxStatusDialog::RequestRepaint()
{
    if (repaintPending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintPending_ = false;
            UpdateControls();
        },
        Qt::QueuedConnection);
}

void TPVxStatusDialog::UpdateControls()
{
    std::string task, line1, line2, line3, caption;
    bool enabled;
    int barMax, barPosition;
    std::vector<std::string> lines;
    bool reload = false;
    const bool details = cbShowDetails_->isChecked();
    {
        std::lock_guard<std::mutex> guard(lock_);
        task = task_;
        line1 = statusLines_[0];
        line2 = statusLines_[1];
        line3 = statusLines_[2];
        caption = buttonCaption_;
        enabled = enableCancel_;
        barMax = barMax_;
        barPosition = barPosition_;
        if (details) {
            lines = lines_;
            reload = reload_;
            reload_ = false;
        }
    }
    if (details)
        RefreshDetails(lines, reload);
    ShowTexts(task, line1, line2, line3, caption, enabled);
    // A bar without steps stands empty: Qt's range 0..0 would be a bar that
    // moves by itself, repainting many times a second.
    barMax = std::max(barMax, 1);
    if (pbProgress_->minimum() != 0 || pbProgress_->maximum() != barMax)
        pbProgress_->setRange(0, barMax);
    if (pbProgress_->value() != barPosition)
        pbProgress_->setValue(barPosition);
}

void TPVxStatusDialog::RefreshDetails(const std::vector<std::string>& lines, bool reload)
{
    if (reload || memoLines_ > static_cast<int>(lines.size())) {
        QStringList all;
        for (const std::string& line : lines)
            all.append(vxui::ToQt(line));
        mmDetails_->setPlainText(all.join('\n'));
        memoLines_ = static_cast<int>(lines.size());
        return;
    }
    for (size_t i = static_cast<size_t>(memoLines_); i < lines.size(); ++i)
        mmDetails_->appendPlainText(vxui::ToQt(lines[i]));
    memoLines_ = static_cast<int>(lines.size());
}

void TPVxStatusDialog::ShowTexts(const std::string& task, const std::string& line1, const std::string& line2,
                                 const std::string& line3, const std::string& caption, bool enabled)
{
    if (actCancel_->isEnabled() != enabled)
        actCancel_->setEnabled(enabled);
    const QString qCaption = vxui::ToQt(caption);
    if (actCancel_->text() != qCaption)
        actCancel_->setText(qCaption);
    const QString title = vxui::ToQt(task);
    if (windowTitle() != title)
        setWindowTitle(title);
    const QString texts[3] = {FitStatusLine1(line1), vxui::ToQt(line2), vxui::ToQt(line3)};
    for (int i = 0; i < 3; ++i) {
        if (lblStatus_[i]->text() != texts[i])
            lblStatus_[i]->setText(texts[i]);
    }
}

// A task text wider than the group shows as its head, "..." and its tail;
// the shortened text is kept as status line 1.
QString TPVxStatusDialog::FitStatusLine1(const std::string& line)
{
    const QFontMetrics metrics(lblStatus_[0]->font());
    const int room = gbStatus_->width() - 16;
    const QString full = vxui::ToQt(line);
    if (metrics.horizontalAdvance(full) <= room)
        return full;
    QString shortened = full;
    for (qsizetype n = full.size() / 2; n >= 1; --n) {
        shortened = full.left(n) + QStringLiteral("...") + full.right(n);
        if (metrics.horizontalAdvance(shortened) <= room)
            break;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (statusLines_[0] == line)
        statusLines_[0] = vxui::FromQt(shortened);
    return shortened;
}

// --- details, cancel, show and hide --------------------------------------

void TPVxStatusDialog::ApplyShowDetails(bool shown)
{
    const int growth = shown ? kDetailsGrowth : 0;
    setFixedSize(kWidth, kSmallHeight + growth);
    tabFrame_->setFixedHeight(140 + growth);
    cbShowDetails_->move(cbShowDetails_->x(), 158 + growth);
    btnCancel_->move(btnCancel_->x(), 152 + growth);
    if (shown) {
        std::lock_guard<std::mutex> guard(lock_);
        reload_ = true;
    }
    UpdateControls();
}

void TPVxStatusDialog::actCancelExecute()
{
    bool done;
    TNotifyEvent handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        done = buttonCaption_ == "&Done";
        if (done) {
            buttonCaption_ = "&Cancel";
        } else {
            isCancelled_ = true;
            handler = onCancel_;
        }
    }
    if (done) {
        hide();
        UpdateControls();
        return;
    }
    if (handler)
        handler(this);
}

void TPVxStatusDialog::SetNoOneToWaitFor(std::function<bool()> noOne)
{
    gNoOneToWaitFor = std::move(noOne);
}

void TPVxStatusDialog::SetErrorLineWatch(std::function<void(const std::string& line)> watch)
{
    std::lock_guard<std::mutex> guard(gErrorWatchLock);
    gErrorLineWatch = std::move(watch);
}

void TPVxStatusDialog::FinishAndWait()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        onCancel_ = nullptr;
        buttonCaption_ = "&Done";
        enableCancel_ = true;
        SetProgressLocked(max_);
        if (barMax_ == 0)
            barPosition_ = 1;  // a bar without steps shows full too
    }
    UpdateControls();
    if (gNoOneToWaitFor ? gNoOneToWaitFor() : TPVxUserData().IsUnattendedOrBurnTest()) {
        hide();
        return;
    }
    if (!isVisible())
        return;
    KeepAboveModalWindow();
    // Sleeps between events; the hiding (Done, or the end of the session)
    // ends the loop.
    QEventLoop wait;
    waitLoop_ = &wait;
    wait.exec();
    waitLoop_ = nullptr;
    if (!isVisible())
        setWindowModality(Qt::NonModal);
}

// A dialog under a modal window cannot be reached: the one waiting for Done
// becomes modal itself, which puts it above the other.
void TPVxStatusDialog::KeepAboveModalWindow()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == this)
        return;
    hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TPVxStatusDialog::BringFormToFront(QWidget* form)
{
    if (form == nullptr)
        return;
    form->raise();
    form->activateWindow();
}

void TPVxStatusDialog::reject()
{
    // Escape presses the Cancel button, which only works while enabled.
    if (actCancel_->isEnabled())
        actCancel_->trigger();
}

void TPVxStatusDialog::closeEvent(QCloseEvent* event)
{
    if (GetEnableCancel())
        event->accept();
    else
        event->ignore();
}

void TPVxStatusDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!ownerGiven_) {
        QWidget* active = QApplication::activeWindow();
        owner_ = active != this ? active : nullptr;
    }
    if (owner_ && owner_->isEnabled()) {
        owner_->setEnabled(false);
        disabledOwner_ = true;
    }
    vxui::CenterOn(this, vxui::MainForm() != this ? vxui::MainForm() : nullptr);
    // Above the window it reports on, also where no window manager raises
    // a new window (the offscreen platform has no stacking to change).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    if (!activated_) {
        activated_ = true;
        ApplyShowDetails(cbShowDetails_->isChecked());
    }
    bool threaded;
    {
        std::lock_guard<std::mutex> guard(lock_);
        lastActivity_ = Now();
        threaded = threadedCall_;
    }
    if (!threaded)
        tmrIdle_->start(100);
    UpdateControls();
}

void TPVxStatusDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (waitLoop_)
        waitLoop_->quit();
    if (owner_ && !owner_->isEnabled()) {
        owner_->setEnabled(true);
        BringFormToFront(owner_);
    }
    disabledOwner_ = false;
    tmrIdle_->stop();
}

// --- what the controls show ----------------------------------------------

std::string TPVxStatusDialog::StatusLine(int line) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return line >= 1 && line <= 3 ? statusLines_[line - 1] : std::string();
}

double TPVxStatusDialog::BarScale() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return barScale_;
}
