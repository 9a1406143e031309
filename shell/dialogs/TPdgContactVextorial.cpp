// The contact dialog.
#include "shell/dialogs/TPdgContactVextorial.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmProgram.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Builds a page of fixed texts, web links and two number labels. The links are made by AddLink,
// and a click passes through LinkTarget to the OpenOnDesktop hook, or to the platform's opener
// when the hook is unset. The phone and fax numbers come from the program data module and are
// filled in by Execute and again on each activation.
TPdgContactVextorial* dgContactVextorial = nullptr;

TPdgContactVextorial::TPdgContactVextorial(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgContactVextorial");
    setWindowTitle(QStringLiteral("Contacting Vextorial"));
    SetDesignSize(560, 420);
    auto* group = new QGroupBox(QStringLiteral("How to contact Vextorial"), this);
    group->setObjectName("GroupBox1");
    group->setGeometry(8, 8, 384, 370);
    // Returns the label so that callers can keep it, name it or change its format. Coordinates are
    // relative to the group box.
    auto text = [group](const char* caption, int x, int y, int w, int h) {
        auto* label = new QLabel(QString::fromLatin1(caption), group);
        label->setWordWrap(true);
        label->setGeometry(x, y, w, h);
        return label;
    };
    text("We are always ready to assist you to the best of our abilities and we understand the importance of "
         "addressing your questions and concerns in the most efficient manner. In order to serve you best, "
         "Vextorial maintains multiple avenues for contacting and obtaining technical support. Feel free to use "
         "whichever method best accommodates you.*",
         8, 20, 368, 100);
    text("* For critical issues preventing your paper from being mailed or delivered please contact Vextorial "
         "Client Solutions by phone. Our phone support hours are found at: ",
         8, 124, 368, 48);
    AddLink(kContactPage, 8, 174);
    text("Phone:", 8, 200, 80, 18);
    // Created empty; ShowPhoneNumbers supplies the text.
    lblPhone = text("", 96, 200, 280, 18);
    lblPhone->setObjectName("lblPhone");
    text("Fax:", 8, 220, 80, 18);
    lblFax = text("", 96, 220, 280, 18);
    lblFax->setObjectName("lblFax");
    text("Online Knowledge Base at:", 8, 248, 368, 18);
    Label10 = AddLink(kKnowledgeBase, 8, 266);
    // Replaces the name "lnk266" that AddLink has just given it.
    Label10->setObjectName("Label10");
    text("Online Supply Store at:", 8, 290, 368, 18);
    AddLink(kSupplyStore, 8, 308);
    // "&&" of the caption shows as one ampersand.
    text("Online Support & Discussion Forum at:", 8, 332, 368, 18)->setTextFormat(Qt::PlainText);
    AddLink(kForum, 8, 350);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName("btnClose");
    close->setGeometry(316, 386, 75, 25);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

QLabel* TPdgContactVextorial::AddLink(const char* address, int x, int y)
{
    // The parent is found by its object name, so the group box must be named before the first link
    // is added.
    auto* label = new QLabel(QString::fromLatin1(address), findChild<QGroupBox*>("GroupBox1"));
    label->setGeometry(x, y, 368, 18);
    // The name comes from the vertical position, as in "lnk174", so links stay distinct as long as
    // no two share a y.
    label->setObjectName(QString("lnk%1").arg(y));
    label->setText(QString("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(address)));
    // Only the pointer is captured, so the address text must outlive the label. The hook is looked
    // up at the click and may be set after construction.
    connect(label, &QLabel::linkActivated, this, [this, address] {
        const std::string target = LinkTarget(address);
        if (OpenOnDesktop)
            OpenOnDesktop(target);
        else
            vxui::OpenOnDesktop(target, this);
    });
    return label;
}

std::string TPdgContactVextorial::LinkTarget(const std::string& labelAddress)
{
    // Compares the text, not the pointers. The store link shows its plain address but opens with
    // the query added; other addresses open as shown.
    if (labelAddress == kSupplyStore) return labelAddress + kStoreQuery;
    return labelAddress;
}

void TPdgContactVextorial::FormActivate()
{
    TPVxDialog::FormActivate();
    ShowPhoneNumbers();
}

void TPdgContactVextorial::ShowPhoneNumbers()
{
    // Without the data module the labels keep what they had, which is nothing at first.
    if (!dmProgram) return;
    lblPhone->setText(vxui::ToQt(dmProgram->GetVextorialPhone()));
    lblFax->setText(vxui::ToQt(dmProgram->GetVextorialFax()));
}

int TPdgContactVextorial::Execute()
{
    // Filled before exec, so the numbers are already there when the dialog appears.
    ShowPhoneNumbers();
    return exec();
}
