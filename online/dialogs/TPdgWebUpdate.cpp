// The Web Update offer.
#include "online/dialogs/TPdgWebUpdate.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Shows how many web subscribers and payments wait for one list and asks whether to fetch them.
// The caller fills in the list and the counts, then calls Execute, which copies them into the
// controls through FormShow and runs the dialog modally. Each button sets StopAsking before
// closing, so the caller reads the answer from the return value and that flag together.
TPdgWebUpdate::TPdgWebUpdate(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgWebUpdate");
    setWindowTitle(QStringLiteral("Web Update"));
    SetDesignSize(420, 150);
    // The caption as stored, without its closing parenthesis.
    GroupBox1 = new QGroupBox(QStringLiteral("Download Web Updates for {List Name} (ID:{List ID}"), this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 404, 90);
    auto* label1 = new QLabel(QStringLiteral("Number of New Subscriber Updates:"), GroupBox1);
    label1->setGeometry(12, 24, 240, 22);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    Edit1->setGeometry(260, 24, 120, 22);
    auto* label2 = new QLabel(QStringLiteral("Number of New Payment Updates:"), GroupBox1);
    label2->setGeometry(12, 54, 240, 22);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setObjectName("Edit2");
    Edit2->setReadOnly(true);
    Edit2->setGeometry(260, 54, 120, 22);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(170, 112, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(253, 112, 75, 25);
    btnStopAsking = new QPushButton(QStringLiteral("&Stop Asking"), this);
    btnStopAsking->setObjectName("btnStopAsking");
    btnStopAsking->setGeometry(336, 112, 76, 25);
    connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    connect(btnStopAsking, &QPushButton::clicked, this, [this] { actStopAskingExecute(); });
    // Kept with its placeholders, so that FormShow can fill a fresh copy each time it runs.
    captionTemplate_ = GroupBox1->title();
    FormCreate();
}

void TPdgWebUpdate::FormShow()
{
    Edit1->setText(QString::number(NewSubCount));
    Edit2->setText(QString::number(NewPayCount));
    QString caption = captionTemplate_;
    // Works on the copy: list "Weekly.zcl" with ID 12 gives "Download Web Updates for Weekly.zcl
    // (ID:12".
    caption.replace(QStringLiteral("{List Name}"), QString::fromStdString(ListName));
    caption.replace(QStringLiteral("{List ID}"), QString::number(ListID));
    GroupBox1->setTitle(caption);
}

bool TPdgWebUpdate::Execute()
{
    // Clears the answer of an earlier run, which closing the window without a button would
    // otherwise leave standing.
    StopAsking = false;
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    FormShow();
    return exec() == QDialog::Accepted;
}

void TPdgWebUpdate::actOKExecute()
{
    StopAsking = false;
    accept();
}

void TPdgWebUpdate::actCancelExecute()
{
    StopAsking = false;
    reject();
}

void TPdgWebUpdate::actStopAskingExecute()
{
    // The dialog result is the same as for Cancel; this flag alone tells the two apart.
    StopAsking = true;
    reject();
}
