// The splash window and the version text the program shows everywhere.
#include "shell/start/TPdgSplash.h"

#include "foundation/system/VxVersion.h"
#include "session/list/VxProgramVersion.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TPdgSplash::TPdgSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("PdgSplash");
    setFixedSize(510, 280);
    setAutoFillBackground(true);
    setStyleSheet("background: white;");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Vextorial Roriravidev", this);
    title->setStyleSheet("font-size: 26pt; font-weight: bold; color: #1f3f7f;");
    title->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
    lbStatus_ = new QLabel(this);
    lbStatus_->setObjectName("lbStatus");
    lbVersion_ = new QLabel(this);
    lbVersion_->setObjectName("lbVersion");
    lbVersion_->setAlignment(Qt::AlignRight);
    layout->addWidget(lbStatus_);
    layout->addWidget(lbVersion_);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
}

void TPdgSplash::SetStatus(const std::string& text)
{
    lbStatus_->setText(QString::fromLatin1(text.c_str()));
    if (isVisible()) repaint();
    QApplication::processEvents();
}

std::string TPdgSplash::Status() const
{
    return lbStatus_->text().toLatin1().toStdString();
}

void TPdgSplash::showEvent(QShowEvent* event)
{
    lbVersion_->setText(QString::fromLatin1(GetVersionText().c_str()));
    QWidget::showEvent(event);
}

std::string TPdgSplash::VersionTextOf(const std::string& fileVersion, bool beta)
{
    TVxVersion version(fileVersion);
    if (beta) return "Beta Version " + version.AsString() + " Build " + std::to_string(version.Release);
    return "Version " + version.AsString();
}

std::string TPdgSplash::GetVersionText()
{
    return VersionTextOf(ProgramFileVersion(), IsBetaProgramPath());
}
