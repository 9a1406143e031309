// The step wizard base form (see VxWizard.h).
#include "edoc/wizards/VxWizard.h"

#include "foundation/system/TvxLogger.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmUser.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const kCancelQuestion =
    "Are you sure you want to cancel?\r\n\nYou can restart this Wizard at any time, but your progress will be lost and "
    "you will need to start from the beginning.";

// The picture is drawn at run time. Its 16 by 16 size matches the fixed size of the Images labels,
// so it fits there unscaled.
QPixmap CheckMarkPicture()
{
    QPixmap picture(16, 16);
    // A new QPixmap has undefined contents, so it is cleared to transparent before anything is
    // painted on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.5));
    painter.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 13), QPointF(14, 3)}));
    return picture;
}

// A label does not paint its own background by default. Without the auto-fill flag, the Window
// colour set here would not show and the blue bar of the current step would be missing.
void SetColours(QLabel* label, const QColor& background, const QColor& text)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, text);
    label->setAutoFillBackground(true);
    label->setPalette(colours);
}

}  // namespace

// Builds all 16 title rows and all 17 pages, however many steps a derived form will use. The form
// hides what it does not need afterwards, and FormCreate then counts what is left. No step is
// chosen here.
TPVxWizard::TPVxWizard(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout();
    layout->addLayout(body);

    // This label is in no layout. It only holds the picture that setStep copies into the rows of
    // finished steps.
    imgCheckMark = new QLabel(this);
    imgCheckMark->setObjectName(QStringLiteral("imgCheckMark"));
    imgCheckMark->setPixmap(CheckMarkPicture());
    imgCheckMark->hide();

    gbProgress = new QGroupBox(this);
    gbProgress->setObjectName(QStringLiteral("gbProgress"));
    gbProgress->setFixedWidth(230);
    auto* progress = new QVBoxLayout(gbProgress);
    lblProgress = new QLabel(QStringLiteral("Progress:"), gbProgress);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    progress->addWidget(lblProgress);
    for (int i = 0; i < kMaxSteps; ++i) {
        auto* row = new QHBoxLayout();
        Images[i] = new QLabel(gbProgress);
        Images[i]->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        Images[i]->setFixedSize(16, 16);
        QSizePolicy keepRoom = Images[i]->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);  // the titles stay in line with or without a check mark
        Images[i]->setSizePolicy(keepRoom);
        Labels[i] = new QLabel(QStringLiteral("Step %1 Title").arg(i + 1), gbProgress);
        Labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        row->addWidget(Images[i]);
        row->addWidget(Labels[i], 1);
        progress->addLayout(row);
    }
    progress->addStretch();
    pbProgress = new QProgressBar(gbProgress);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    progress->addWidget(pbProgress);
    body->addWidget(gbProgress);

    auto* right = new QVBoxLayout();
    gbTitle = new QGroupBox(this);
    gbTitle->setObjectName(QStringLiteral("gbTitle"));
    auto* title = new QHBoxLayout(gbTitle);
    lblStep = new QLabel(QStringLiteral("Step Title"), gbTitle);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setAlignment(Qt::AlignCenter);
    QFont bold = lblStep->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    lblStep->setFont(bold);
    title->addWidget(lblStep, 1);
    right->addWidget(gbTitle);

    gbStep = new QGroupBox(this);
    gbStep->setObjectName(QStringLiteral("gbStep"));
    auto* step = new QVBoxLayout(gbStep);
    cxPageControl1 = new QStackedWidget(gbStep);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    // The loop includes kMaxSteps, because page 0 comes before the step pages. A page's index
    // therefore equals its step number, which ActivatePage relies on.
    for (int i = 0; i <= kMaxSteps; ++i) {
        TabSheets[i] = new QWidget(cxPageControl1);
        TabSheets[i]->setObjectName(QStringLiteral("cxTabSheet%1").arg(i));
        cxPageControl1->addWidget(TabSheets[i]);
    }
    step->addWidget(cxPageControl1);
    right->addWidget(gbStep, 1);
    body->addLayout(right, 1);

    actPrev = new QAction(QStringLiteral("&Previous"), this);
    actPrev->setObjectName(QStringLiteral("actPrev"));
    actNext = new QAction(QStringLiteral("&Next"), this);
    actNext->setObjectName(QStringLiteral("actNext"));
    actCancel = new QAction(QStringLiteral("&Cancel"), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    actDone = new QAction(QStringLiteral("&Done"), this);
    actDone->setObjectName(QStringLiteral("actDone"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* button : {Button1, Button2, Button3}) {
        // Push buttons in a QDialog are auto-default. Left that way, pressing Enter in an edit
        // could click one of them and change the step.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Button1 and Button2 follow their actions; Button3 the one it carries.
    auto follow = [](QPushButton* button, QAction* action) {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    };
    // An action reports changes to its text, enabled and visible state through this signal. Code
    // that opens or closes Next therefore sets actNext and leaves Button2 alone.
    connect(actPrev, &QAction::changed, Button1, [this, follow] { follow(Button1, actPrev); });
    connect(actNext, &QAction::changed, Button2, [this, follow] { follow(Button2, actNext); });
    for (QAction* action : {actCancel, actDone})
        connect(action, &QAction::changed, Button3, [=, this] {
            // Only the carried action may alter Button3. Without this test, disabling actDone in
            // FormShow would grey out the button while it stands for Cancel.
            if (button3Action_ == action) follow(Button3, action);
        });
    // The signal reports later changes only, so the buttons are given their first state by hand.
    follow(Button1, actPrev);
    follow(Button2, actNext);
    SetButton3Action(actCancel);
    connect(Button1, &QPushButton::clicked, actPrev, &QAction::trigger);
    connect(Button2, &QPushButton::clicked, actNext, &QAction::trigger);
    // The action is looked up at the moment of the click, so one connection serves both Cancel and
    // Done.
    connect(Button3, &QPushButton::clicked, this, [this] { button3Action_->trigger(); });
    connect(actPrev, &QAction::triggered, this, [this] { actPrevExecute(); });
    connect(actNext, &QAction::triggered, this, [this] { actNextExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
    connect(actDone, &QAction::triggered, this, [this] { actDoneExecute(); });
    resize(860, 600);
}

// Swapping the action raises no changed signal, so text and state are copied here. Later changes
// arrive through the connections made in the constructor.
void TPVxWizard::SetButton3Action(QAction* action)
{
    button3Action_ = action;
    Button3->setText(action->text());
    Button3->setEnabled(action->isEnabled());
    Button3->setVisible(action->isVisible());
}

// Tests isHidden, not isVisible: before the form is shown no child is visible, but only those
// hidden explicitly count as hidden. With 5 of the 16 labels hidden, StepCount gives 11. It must
// run before the first setStep, which reads these lists and hides images itself.
void TPVxWizard::FormCreate()
{
    NotConfiguredTitle = "Not Configured";
    StepLabels.clear();
    StepImages.clear();
    for (QLabel* label : Labels)
        if (!label->isHidden()) StepLabels.push_back(label);
    for (QLabel* image : Images)
        if (!image->isHidden()) StepImages.push_back(image);
}

// n must lie between 0 and StepCount, as the label lookup is not range-checked. CurrentStep is
// assigned last, so a cxPageControl1Change override called from here still sees the previous step
// and has to take the new one from the page index.
void TPVxWizard::setStep(int n)
{
    const int count = StepCount();
    if (n > 0) {
        std::string title = StepLabels[static_cast<size_t>(n - 1)]->text().toStdString();
        // Only a leading "BCG " is expanded: a label "BCG Login" gives the heading "Business
        // Customer Gateway Login", while the narrow progress column keeps the short form.
        if (title.rfind("BCG ", 0) == 0) title = "Business Customer Gateway " + title.substr(4);
        lblStep->setText(QString::fromStdString(title));
    } else {
        lblStep->setText(QString::fromStdString(NotConfiguredTitle));
        ActivatePage(0);
    }
    for (int i = 1; i <= count; ++i) {
        QLabel* label = StepLabels[static_cast<size_t>(i - 1)];
        // Labels and images are collected separately, so there may be fewer images than steps. A
        // step without one gets no check mark.
        QLabel* image = i - 1 < static_cast<int>(StepImages.size()) ? StepImages[static_cast<size_t>(i - 1)] : nullptr;
        if (i < n) {
            if (image) {
                // A picture already set on the image is kept.
                if (image->pixmap().isNull()) image->setPixmap(imgCheckMark->pixmap());
                image->setVisible(true);
            }
            SetColours(label, palette().color(QPalette::Button), Qt::black);
        } else if (i == n) {
            if (image) image->setVisible(false);
            SetColours(label, Qt::blue, Qt::white);
            ActivatePage(n);
        } else {
            if (image) image->setVisible(false);
            SetColours(label, palette().color(QPalette::Button), Qt::black);
        }
    }
    // Step 2 of 11 is 18.18 and shows as 18 percent; the last step gives 100. The test on count
    // avoids dividing by zero when no step label is left.
    pbProgress->setValue(count > 0 ? static_cast<int>(std::nearbyint(n * 100.0 / count)) : 0);
    CurrentStep = n;
}

void TPVxWizard::ActivatePage(int step)
{
    // setStep and the button handlers both ask for the page. This check makes the change event run
    // once per real change, and not at all for setStep(0) on a new form, which already shows page
    // 0.
    if (cxPageControl1->currentIndex() == step) return;
    cxPageControl1->setCurrentIndex(step);
    cxPageControl1Change();
}

void TPVxWizard::actNextExecute()
{
    const int count = StepCount();
    if (CurrentStep >= count) return;
    setStep(CurrentStep + 1);
    if (CurrentStep == count) {
        // On the last step there is no way back or out except Done. This comes after setStep, so
        // it overrides whatever the page change event did to these actions.
        for (QAction* action : {actPrev, actNext, actCancel}) {
            action->setEnabled(false);
            action->setVisible(false);
        }
        SetButton3Action(actDone);
        // FormShow disabled actDone, so it has to be enabled again here; Button3 follows it
        // because it already carries that action.
        actDone->setEnabled(true);
        actDone->setVisible(true);
        Button3->setEnabled(true);
        Button3->setVisible(true);
        Button3->setFocus();
    }
    ActivatePage(CurrentStep);
}

void TPVxWizard::actPrevExecute()
{
    // Going back is refused on the last step as well as on the first, matching the hidden Previous
    // button there.
    if (CurrentStep <= 1 || CurrentStep >= StepCount()) return;
    setStep(CurrentStep - 1);
    ActivatePage(CurrentStep);
}

void TPVxWizard::FormShow()
{
    const std::string caption = windowTitle().toStdString();
    // On page 0 the form was opened without the user asking for it, so the buttons stay as the
    // derived form set them.
    if (CurrentStep == 0) {
        LogInformation("Auto-started the " + caption + ".");
        return;
    }
    LogInformation("User " + UserName() + " chose to start the " + caption + ".");
    actPrev->setEnabled(CurrentStep > 1);
    actNext->setEnabled(CurrentStep < StepCount());
    actPrev->setVisible(true);
    actNext->setVisible(true);
    actCancel->setEnabled(true);
    actCancel->setVisible(true);
    actDone->setEnabled(false);
    // A form that was finished earlier still carries Done, so Button3 is given back to Cancel.
    SetButton3Action(actCancel);
    Button2->setFocus();
}

// Besides answering, this writes the log line for the outcome, so it should run once per closing.
// Page 0 closes without question, and the last step counts as completed whichever way the form is
// closed.
bool TPVxWizard::FormCloseQuery()
{
    if (CurrentStep == 0) return true;
    const std::string caption = windowTitle().toStdString();
    if (CurrentStep == StepCount()) {
        LogInformation("User " + UserName() + " completed the " + caption + ".");
        return true;
    }
    // Any answer other than Yes, including dismissing the box, keeps the wizard open.
    if (vxui::MessageDlg(kCancelQuestion, vxui::MsgDlgType::mtWarning, vxui::mbYesNo, this) != vxui::mrYes)
        return false;
    LogWarning("User " + UserName() + " chose to cancel the " + caption + ".");
    return true;
}

void TPVxWizard::actCancelExecute()
{
    if (!FormCloseQuery()) return;
    // If done() leads to a close event, the flag keeps closeEvent from asking and logging a second
    // time.
    closingByAction_ = true;
    done(QDialog::Rejected);
    closingByAction_ = false;
}

void TPVxWizard::actDoneExecute()
{
    if (!FormCloseQuery()) return;
    closingByAction_ = true;
    done(QDialog::Accepted);
    closingByAction_ = false;
}

// QDialog calls this for the Escape key. Passing it to the Cancel handler gives Escape the same
// question and log line; that handler ends in done(), so it does not come back here.
void TPVxWizard::reject()
{
    actCancelExecute();
}

void TPVxWizard::closeEvent(QCloseEvent* event)
{
    if (closingByAction_ || FormCloseQuery()) {
        // Closing by the window frame gives Rejected even on the last step; Accepted comes from
        // actDoneExecute.
        setResult(QDialog::Rejected);
        event->accept();
    } else {
        event->ignore();
    }
}

void TPVxWizard::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Running FormShow then would log another start and reset the buttons in mid-wizard.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TPVxWizard::LogError(const std::string& line) const
{
    // Logger is null until the caller sets it; lines written before that are dropped.
    if (Logger) Logger->Error(line);
}

void TPVxWizard::LogInformation(const std::string& line) const
{
    if (Logger) Logger->Info(line);
}

void TPVxWizard::LogWarning(const std::string& line) const
{
    if (Logger) Logger->Warning(line);
}

std::string TPVxWizard::UserName()
{
    // Without the user module the name is empty and the log line is still written.
    return dmUser ? dmUser->GetUserName() : std::string();
}
