// The Prompt User dialog.
#include "session/python/TPdgPromptUser.h"

#include "foundation/text/VxStrUtil.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Asks the user for one line of text in a modal dialog. The caller fills the captions, the prompt
// and Value and then calls Execute, which has FormActivate copy them into the widgets before the
// dialog runs. OK copies the edit back into Value; Cancel leaves Value as it was, and the result
// of Execute tells the two apart.
constexpr int kEditTop = 80;    // the edit's place when the prompt has no height to go by
constexpr int kEditGap = 3;     // between the prompt's text and the edit
constexpr int kLabelMargin = 16;

}  // namespace

TPdgPromptUser::TPdgPromptUser(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgPromptUser");
    setWindowTitle(QStringLiteral("Prompt User"));
    SetDesignSize(400, 200);
    GroupBox1 = new QGroupBox(QStringLiteral("User Prompt"), this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 384, 150);
    Label1 = new QLabel(QStringLiteral("Prompt Text:"), GroupBox1);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(8, 20, 368, 56);
    PVxDBTextEdit1 = new QLineEdit(GroupBox1);
    PVxDBTextEdit1->setObjectName("PVxDBTextEdit1");
    PVxDBTextEdit1->setGeometry(8, kEditTop, 368, 22);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName("Button1");
    ok->setGeometry(233, 166, 75, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName("Button2");
    cancel->setGeometry(316, 166, 75, 25);
    connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    // Comes last because FormCreate uses the group box and the label.
    FormCreate();
}

void TPdgPromptUser::FormCreate()
{
    TPVxDialog::FormCreate();
    // A box 384 wide gives a label of 368, the width at which FormActivate measures the wrapped
    // prompt.
    Label1->setFixedWidth(GroupBox1->width() - kLabelMargin);
}

void TPdgPromptUser::FormActivate()
{
    TPVxDialog::FormActivate();
    // A text that is blank after trimming leaves the present caption standing; the same goes for
    // the group title and the prompt.
    if (!Trim(WindowCaption).empty()) setWindowTitle(QString::fromStdString(Trim(WindowCaption)));
    if (!Trim(GroupCaption).empty()) GroupBox1->setTitle(QString::fromStdString(Trim(GroupCaption)));
    if (!Trim(PromptText).empty()) Label1->setText(QString::fromStdString(Trim(PromptText)));
    PVxDBTextEdit1->setText(QString::fromStdString(Value));
    // The edit goes just below the prompt's wrapped text when that fits.
    const int textHeight =
        QFontMetrics(Label1->font())
            .boundingRect(QRect(0, 0, Label1->width(), 10000), Qt::TextWordWrap, Label1->text())
            .height();
    // With the label at 20, a prompt 30 high puts the edit at 20 + 30 + 3 = 53. A height of zero,
    // or one that reaches the group box's own, falls back to 80.
    const int top = textHeight > 0 && textHeight < GroupBox1->height() ? Label1->y() + textHeight + kEditGap
                                                                        : kEditTop;
    PVxDBTextEdit1->move(PVxDBTextEdit1->x(), top);
    PVxDBTextEdit1->setFocus();
}

bool TPdgPromptUser::Execute()
{
    if (parentWidget()) {
        adjustSize();
        // Subtracting the dialog's own centre gives the top left corner that centres it on the
        // parent, so its size must be settled first.
        move(parentWidget()->geometry().center() - rect().center());
    }
    // Has to run before exec, which does not return until the dialog is closed.
    FormActivate();
    return exec() == QDialog::Accepted;
}

void TPdgPromptUser::actOKExecute()
{
    Value = PVxDBTextEdit1->text().toStdString();
    done(QDialog::Accepted);
}

void TPdgPromptUser::actCancelExecute() { done(QDialog::Rejected); }
