// The fitted size of a subscriber dialog (see VxDialogSize.h).
#include "subscribers/record/VxDialogSize.h"

#include "foundation/forms/VxDialog.h"
#include "foundation/forms/VxFormHelpers.h"

#include <QCheckBox>
#include <QWidget>
#include <QEvent>
#include <QLayout>

#include <algorithm>

namespace {

// Room below the layout for the "Show Quick Help" switch.
constexpr int kSwitchHeight = 36;

// Keeps one dialog fitted: at once, whenever its layout asks for other room
// (a text set, a tab chosen) and when the quick-help pane is shown or hidden.
class TDialogFit : public QObject {
public:
    TDialogFit(TPVxDialog& dialog, int designWidth, int designHeight)
        : QObject(&dialog), dialog_(dialog), designWidth_(designWidth), designHeight_(designHeight),
          rightMargin_(dialog.layout() ? dialog.layout()->contentsMargins().right() : 0)
    {
        setObjectName("vxDialogFit");
        dialog.installEventFilter(this);
        if (auto* pane = dialog.findChild<QCheckBox*>("cbVxShowExplanation"))
            QObject::connect(pane, &QCheckBox::toggled, this, [this] { Fit(); });
    }

    void SetDesign(int width, int height)
    {
        designWidth_ = width;
        designHeight_ = height;
    }

    void Fit()
    {
        QLayout* layout = dialog_.layout();
        if (!layout) {
            dialog_.SetDesignSize(designWidth_, designHeight_);
            return;
        }
        auto* pane = dialog_.findChild<QCheckBox*>("cbVxShowExplanation");
        const int paneWidth = pane && pane->isChecked() ? kVxExplanationWidth : 0;
        if (pane && pane->width() < pane->sizeHint().width()) pane->resize(pane->sizeHint().width(), pane->height());
        const QMargins m = layout->contentsMargins();
        const QMargins wanted(m.left(), m.top(), rightMargin_ + paneWidth, std::max(m.bottom(), kSwitchHeight));
        if (wanted != m) layout->setContentsMargins(wanted);
        const QSize need = layout->totalMinimumSize();
        const int controls = std::max(designWidth_ - kVxExplanationWidth, need.width() - paneWidth);
        // Wrapped texts need their height at the width they get.
        const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(controls + paneWidth)
                                                       : need.height();
        dialog_.SetDesignSize(controls + kVxExplanationWidth, std::max(designHeight_, height));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) Fit();
        return false;
    }

private:
    TPVxDialog& dialog_;
    int designWidth_, designHeight_;
    int rightMargin_;
};

}  // namespace

void WidenForCharacters(QWidget* edit, int characters)
{
    // The edit's frame and text margins beside the text itself.
    constexpr int kEditMargins = 14;
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(characters, 'n')) + kEditMargins);
}

void FitDialogToContents(TPVxDialog& dialog, int designWidth, int designHeight)
{
    auto* fit = static_cast<TDialogFit*>(dialog.findChild<QObject*>("vxDialogFit", Qt::FindDirectChildrenOnly));
    if (!fit) fit = new TDialogFit(dialog, designWidth, designHeight);
    fit->SetDesign(designWidth, designHeight);
    fit->Fit();
}
