// The bundle route saturation errors (see TPdgSaturationErrors.h).
#include "closeissue/dialog/TPdgSaturationErrors.h"

#include "platform/ui/QtText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPdgSaturationErrors::TPdgSaturationErrors(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("dgSaturationErrors");
    setWindowTitle("Bundle Route Saturation Errors");
    auto* layout = new QVBoxLayout(this);
    group = new QGroupBox(this);
    auto* inner = new QVBoxLayout(group);
    auto* explanation = new QLabel("These shopper bundle routes do not have enough deliveries to be saturated:", group);
    explanation->setWordWrap(true);
    inner->addWidget(explanation);
    Memo1 = new QPlainTextEdit(group);
    Memo1->setObjectName("Memo1");
    inner->addWidget(Memo1);
    Label2 = new QLabel(group);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    inner->addWidget(Label2);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCancel = new QPushButton("&Cancel", this);
    btnContinue = new QPushButton("C&ontinue", this);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnContinue);
    layout->addLayout(buttons);
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(btnContinue, &QPushButton::clicked, this, [this] { actContinueExecute(); });
}

void TPdgSaturationErrors::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgSaturationErrors::FormShow()
{
    btnCancel->setDefault(true);
    btnContinue->setEnabled(AllowOverride);
    btnContinue->setVisible(AllowOverride);
    std::string text = AllowOverride ? "If you wish to submit eDoc for your Shopper, you must resolve this before you "
                                       "Close Issue. Choose Cancel then"
                                     : "This needs to be resolved before you can Close Issue for your Shopper. Please";
    text += std::string(" visit File > Configure List > Marketing Mail > Shopper ") +
            "Bundle Routes and adjust or disable these routes. The preceding list includes the minimum " +
            "saturation count needed to allow each route to meet saturation requirements.";
    Label2->setText(vxui::ToQt(text));
    const std::size_t count = RouteErrors ? RouteErrors->size() : 0;
    std::string caption = vxui::FromQt(windowTitle());
    if (count > 1 && (caption.empty() || caption.back() != 's')) caption += "s";
    if (count == 1 && !caption.empty() && caption.back() == 's') caption.pop_back();
    setWindowTitle(vxui::ToQt(caption));
    group->setTitle(vxui::ToQt("There " + std::string(count > 1 ? "are " : "is ") + std::to_string(count) +
                               " Shopper Bundle Route Saturation Error" + (count > 1 ? "s" : "")));
    std::string lines;
    if (RouteErrors)
        for (const std::string& line : *RouteErrors) lines += line + "\n";
    Memo1->setPlainText(vxui::ToQt(lines));
    Memo1->setFocus();
}

void TPdgSaturationErrors::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TPVxDialog::FormKeyDown(key, shift);
    if (key == Qt::Key_A && shift == Qt::ControlModifier) Memo1->selectAll();
}
