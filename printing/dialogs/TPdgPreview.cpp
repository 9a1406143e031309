// The print preview window.
#include "printing/dialogs/TPdgPreview.h"

#include "foundation/config/utConfig.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/QtText.h"
#include "printing/dialogs/TPdgPrintOptions.h"

#include <cairo.h>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

using vxui::FromQt;
using vxui::ToQt;

namespace {

// The constructor sizes the window and its scroll box from these; FormShow falls back on that size
// while no placement is saved.
constexpr int kDesignWidth = 750;
constexpr int kDesignHeight = 564;
// Height of the button strip. The constructor and resizeEvent both start the scroll box at this y,
// so the strip and the page area must keep using the same value.
constexpr int kPanelHeight = 36;

// The per-user placement keys; -1 while none was saved or without a
// configuration.
int ReadPlacement(const TInt32ConfigNode& key)
{
    return ConfigTree ? key.GetAsInt32() : -1;
}

void WritePlacement(const TInt32ConfigNode& key, int value)
{
    // Without a configuration the value is dropped, so callers need no check of their own for
    // this.
    if (ConfigTree)
        key.SetAsInt32(value);
}

// The paint box: its painting is the window's.
class TPaintBox : public QWidget {
public:
    TPaintBox(QWidget* parent, std::function<void()> paint) : QWidget(parent), paint_(std::move(paint))
    {
        setObjectName("PaintBox1");
    }

protected:
    // The callback runs inside the paint event, the only time Qt lets a QPainter open on a widget.
    // Code that wants a new picture therefore calls update() and never the callback itself.
    void paintEvent(QPaintEvent*) override { paint_(); }

private:
    std::function<void()> paint_;
};

}  // namespace

// Builds the actions first, then the buttons that trigger them, then the scroll box around the
// paint box. The handlers reach the engine through engine_, which ShowPreview sets; until then the
// layout and page count code treats the window as empty.
TPdgPreview::TPdgPreview(QWidget* owner) : QDialog(owner)
{
    setObjectName("PdgPreview");
    setWindowTitle(QStringLiteral("Print Preview"));
    BaseCaption = "Print Preview";
    resize(kDesignWidth, kDesignHeight);
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setGeometry(0, 0, kDesignWidth, kPanelHeight);
    // Each action is owned by the window and runs one member function without arguments. actClose
    // is made by hand below because it ends the dialog through done with a result.
    auto action = [this](const char* name, const char* caption, void (TPdgPreview::*run)()) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        addAction(a);
        return a;
    };
    actFirst = action("actFirst", "First", &TPdgPreview::actFirstExecute);
    actPrev = action("actPrev", "Previous", &TPdgPreview::actPrevExecute);
    actNext = action("actNext", "Next", &TPdgPreview::actNextExecute);
    actLast = action("actLast", "Last", &TPdgPreview::actLastExecute);
    actPrintThis = action("actPrintThis", "Print Page", &TPdgPreview::actPrintThisExecute);
    actPrintAll = action("actPrintAll", "Print All", &TPdgPreview::actPrintAllExecute);
    actPrintRange = action("actPrintRange", "Print Range", &TPdgPreview::actPrintRangeExecute);
    actFitWidth = action("actFitWidth", "Fit Width", &TPdgPreview::actFitWidthExecute);
    actFitHeight = action("actFitHeight", "Fit Height", &TPdgPreview::actFitHeightExecute);
    actClose = new QAction(QStringLiteral("&Close"), this);
    actClose->setObjectName("actClose");
    connect(actClose, &QAction::triggered, this, [this] { done(QDialog::Accepted); });
    actTop = action("actTop", "Top", &TPdgPreview::actTopExecute);
    actBottom = action("actBottom", "Bottom", &TPdgPreview::actBottomExecute);
    actScrollUp = action("actScrollUp", "Scroll Up", &TPdgPreview::actScrollUpExecute);
    actScrollDown = action("actScrollDown", "Scroll Down", &TPdgPreview::actScrollDownExecute);

    // Running left edge of the strip: each control is placed at x, then x moves past it. The first
    // button sits at 6 and is 50 wide, so the second starts at 60.
    int x = 6;
    auto button = [&](const char* name, const char* caption, QAction* a, int width = 50) {
        auto* b = new QPushButton(QString::fromUtf8(caption), panel);
        b->setObjectName(name);
        b->setGeometry(x, 6, width, 24);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // The button follows its action's enabled state, so UpdatePageControls and
        // teCurrentPageChange switch the actions alone.
        connect(a, &QAction::enabledChanged, b, &QPushButton::setEnabled);
        x += width + 4;
        return b;
    };
    auto label = [&](const char* name, const char* caption, int width) {
        auto* l = new QLabel(QString::fromUtf8(caption), panel);
        l->setObjectName(name);
        l->setGeometry(x, 10, width, 17);
        x += width + 2;
    };
    Button1 = button("Button1", "First", actFirst);
    Button2 = button("Button2", "Prev", actPrev);
    Button3 = button("Button3", "Next", actNext);
    Button4 = button("Button4", "Last", actLast);
    teCurrentPage = new QLineEdit(panel);
    teCurrentPage->setObjectName("teCurrentPage");
    teCurrentPage->setGeometry(x, 7, 44, 22);
    x += 48;
    label("Label1", "of", 14);
    tePageCount = new QLineEdit(panel);
    tePageCount->setObjectName("tePageCount");
    tePageCount->setReadOnly(true);
    tePageCount->setGeometry(x, 7, 44, 22);
    x += 56;
    label("Label2", "Print:", 32);
    Button5 = button("Button5", "Page", actPrintThis, 44);
    Button6 = button("Button6", "All", actPrintAll, 36);
    Button10 = button("Button10", "Range", actPrintRange, 48);
    x += 8;
    label("Label3", "Fit:", 22);
    Button7 = button("Button7", "Width", actFitWidth, 48);
    Button8 = button("Button8", "Height", actFitHeight, 48);
    x += 8;
    Button9 = button("Button9", "&Close", actClose, 56);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setGeometry(0, kPanelHeight, kDesignWidth, kDesignHeight - kPanelHeight);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setFrameShadow(QFrame::Sunken);
    // Made without a parent because setWidget, next, puts it under the viewport and takes
    // ownership.
    PaintBox1 = new TPaintBox(nullptr, [this] { PaintBox1Paint(); });
    ScrollBox1->setWidget(PaintBox1);
    ScrollBox1->setWidgetResizable(false);
    // Wheel turns are caught at the viewport and drags at the paint box, both in eventFilter. A
    // plain widget ignores the wheel, so turns over the page travel up to the viewport.
    ScrollBox1->viewport()->installEventFilter(this);
    PaintBox1->installEventFilter(this);
    // textEdited fires for typing only, so the setText in UpdatePageControls does not come back
    // into teCurrentPageChange.
    connect(teCurrentPage, &QLineEdit::textEdited, this, [this] { teCurrentPageChange(); });
}

// Modal: exec returns once the window is closed. The engine is borrowed, not owned, and must live
// until then; clearing engine_ afterwards turns later layout and paint calls into no-ops.
void TPdgPreview::ShowPreview(TPrintEngine& engine)
{
    engine_ = &engine;
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
    engine_ = nullptr;
}

// Gives 0 without an engine, which PaintedPage relies on to stop before it touches engine_.
int TPdgPreview::PageCount()
{
    return engine_ ? engine_->GetPageCount() : 0;
}

// Sizes the paint box to the page's proportions; only the ratio of width to height counts, not the
// unit. FitMode 0 fills the width and scrolls vertically, any other value fills the height and
// scrolls horizontally.
void TPdgPreview::LayoutPaintBox()
{
    if (!engine_)
        return;
    const double width = engine_->GetPageWidth(), height = engine_->GetPageHeight();
    // Both are divisors below, and a page without size has no ratio.
    if (width <= 0 || height <= 0)
        return;
    if (FitMode == 0) {
        // The policies are set before the viewport is measured, since a visible bar takes room
        // from it. Fixed policies also keep the width from depending on how tall the page turns
        // out.
        ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int w = ScrollBox1->viewport()->width();
        // An 8.5 by 11 page in a viewport 700 wide gets a height of 906. An 11 by 8.5 page at
        // width 660 gets 510, and in a scroll box 528 high its top becomes 9.
        const int h = static_cast<int>(std::lround(w * height / width));
        const int top = h < ScrollBox1->height() ? static_cast<int>(std::lround((ScrollBox1->height() - h) / 2.0)) : 0;
        PaintBox1->setGeometry(0, top, w, h);
    } else {
        ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int h = ScrollBox1->viewport()->height();
        // The same sum the other way: an 8.5 by 11 page at height 510 becomes 394 wide, and in a
        // scroll box 750 wide its left edge is 178.
        const int w = static_cast<int>(std::lround(h * width / height));
        const int left = w < ScrollBox1->width() ? static_cast<int>(std::lround((ScrollBox1->width() - w) / 2.0)) : 0;
        PaintBox1->setGeometry(left, 0, w, h);
    }
    PaintBox1->update();
}

// Renders the current page at the paint box's size. A page number outside 1 to the page count
// gives a plain dark image, as does a missing engine, whose count is 0.
QImage TPdgPreview::PaintedPage()
{
    QImage image(PaintBox1->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Dark));
    const int count = PageCount();
    if (CurrentPage < 1 || CurrentPage > count || image.isNull())
        return image;
    // Cairo draws straight into the QImage's memory. That works because both formats are
    // premultiplied 32-bit ARGB with the same layout, and the image's own line length is passed as
    // the stride. The image must outlive the surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                   image.height(), image.bytesPerLine());
    cairo_t* dc = cairo_create(surface);
    try {
        engine_->PreviewPage(CurrentPage, dc, 0, image.height(), 0, image.width());
    } catch (...) {
        // The cairo objects are not released by scope, so a failing page must free them here
        // before the exception goes on.
        cairo_destroy(dc);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(dc);
    // Finishes any pending drawing, so the pixels are complete in the image before it is returned.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return image;
}

void TPdgPreview::PaintBox1Paint()
{
    if (engine_) {
        QPainter painter(PaintBox1);
        painter.drawImage(0, 0, PaintedPage());
    }
}

void TPdgPreview::UpdatePageControls()
{
    const int count = PageCount();
    actPrev->setEnabled(CurrentPage > 1);
    actNext->setEnabled(CurrentPage < count);
    // While the user is in the box, text that already matches is left alone, because setText would
    // move the cursor to the end. Text such as "05" on page 5 differs and is rewritten as "5".
    if (!teCurrentPage->hasFocus() || FromQt(teCurrentPage->text()) != std::to_string(CurrentPage))
        teCurrentPage->setText(QString::number(CurrentPage));
    tePageCount->setText(QString::number(count));
}

void TPdgPreview::Repaint()
{
    UpdatePageControls();
    PaintBox1->update();
}

void TPdgPreview::actFirstExecute()
{
    CurrentPage = 1;
    Repaint();
}

void TPdgPreview::actPrevExecute()
{
    if (CurrentPage > 1)
        --CurrentPage;
    Repaint();
}

void TPdgPreview::actNextExecute()
{
    if (CurrentPage < PageCount())
        ++CurrentPage;
    Repaint();
}

void TPdgPreview::actLastExecute()
{
    // With no pages this gives 0, which PaintedPage shows as an empty dark area.
    CurrentPage = PageCount();
    Repaint();
}

void TPdgPreview::teCurrentPageChange()
{
    bool number = false;
    const int page = teCurrentPage->text().trimmed().toInt(&number);
    // An empty or half-typed entry keeps the page shown so far.
    if (!number)
        return;
    // Typing 12 in a document of 9 pages shows page 9. The box keeps the typed 12 until the next
    // Repaint, since rewriting it here would disturb the typing.
    CurrentPage = std::min(page, PageCount());
    actPrev->setEnabled(CurrentPage > 1);
    actNext->setEnabled(CurrentPage < PageCount());
    PaintBox1->update();
}

void TPdgPreview::actPrintThisExecute()
{
    engine_->PrintPage(CurrentPage);
}

void TPdgPreview::actPrintAllExecute()
{
    engine_->PrintDocument();
}

void TPdgPreview::actPrintRangeExecute()
{
    TPdgPrintOptions& options = PrintOptionsDialog();
    // Set before each exec, so the dialog offers these choices whatever it was last used for.
    options.AllowedChoices = pcPage | pcRestartByPage | pcRangeOfPages;
    options.ItemKind = 4;
    options.move(geometry().center() - options.rect().center());
    if (options.exec() != QDialog::Accepted)
        return;
    // An accepted dialog with no ranges on the engine prints the whole document; cancelling has
    // already returned without printing.
    if (!engine_->PageRanges.empty())
        engine_->PrintPageRanges(engine_->PageRanges);
    else
        engine_->PrintDocument();
}

void TPdgPreview::actFitWidthExecute()
{
    // Choosing the mode already in use skips the new layout.
    if (FitMode != 0) {
        FitMode = 0;
        LayoutPaintBox();
    }
}

void TPdgPreview::actFitHeightExecute()
{
    if (FitMode != 1) {
        FitMode = 1;
        LayoutPaintBox();
    }
}

void TPdgPreview::actTopExecute()
{
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TPdgPreview::actBottomExecute()
{
    ScrollBox1->verticalScrollBar()->setValue(ScrollBox1->verticalScrollBar()->maximum());
}

void TPdgPreview::actScrollUpExecute()
{
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() - bar->singleStep());
}

void TPdgPreview::actScrollDownExecute()
{
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + bar->singleStep());
}

// Restores the saved placement, fits it to the present screen and builds the title from Report,
// which must be filled in before the window is shown.
void TPdgPreview::FormShow()
{
    const auto& user = ConfigTree ? &ConfigTree->User : nullptr;
    int x = user ? ReadPlacement(user->PreviewWindowX) : -1;
    int y = user ? ReadPlacement(user->PreviewWindowY) : -1;
    int w = user ? ReadPlacement(user->PreviewWindowW) : -1;
    int h = user ? ReadPlacement(user->PreviewWindowH) : -1;
    const int state = user ? ReadPlacement(user->PreviewWindowState) : 0;
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    // Nothing saved yet (a new user's keys hold 0): the designed size,
    // centred. A window of no size would never be mapped, and the modal
    // preview would hold the program with nothing on the screen.
    if (w <= 0 || h <= 0) {
        w = width();
        h = height();
        x = (screen.width() - w) / 2;
        y = (screen.height() - h) / 2;
    }
    x = std::max(x, 0);
    y = std::max(y, 0);
    // A window that would pass the right edge is moved left, or cut to the screen if too wide. On
    // a screen 1024 wide, x 600 with width 750 becomes x 274; width 1200 becomes x 0 and width
    // 1024. The height is handled alike.
    if (x + w > screen.width()) {
        if (w < screen.width())
            x = screen.width() - w;
        else {
            x = 0;
            w = screen.width();
        }
    }
    if (y + h > screen.height()) {
        if (h < screen.height())
            y = screen.height() - h;
        else {
            y = 0;
            h = screen.height();
        }
    }
    setGeometry(x, y, w, h);
    // 2 is the value FormClose saves for a maximized window. A saved 1, minimized, opens as a
    // normal window.
    if (state == 2)
        setWindowState(Qt::WindowMaximized);
    else
        setWindowState(Qt::WindowNoState);
    setWindowTitle(ToQt(BaseCaption + " - " + Trim(Report.Name) + " printed on " + Report.Date + " at site " +
                        Report.Site + " for " + Report.List));
}

// Runs on showing and on each later activation while an engine is set, so coming back to the
// window starts again at page 1, fitted to the width.
void TPdgPreview::FormActivate()
{
    CurrentPage = 1;
    FitMode = 0;
    LayoutPaintBox();
    raise();
    teCurrentPage->setFocus();
    if (engine_)
        Repaint();
}

void TPdgPreview::FormClose()
{
    if (!ConfigTree)
        return;
    const auto& user = ConfigTree->User;
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    WritePlacement(user.PreviewWindowState, state);
    // A maximized or minimized window saves its state alone, leaving the last normal size and
    // position in the configuration.
    if (state != 0)
        return;
    WritePlacement(user.PreviewWindowH, height());
    WritePlacement(user.PreviewWindowW, width());
    WritePlacement(user.PreviewWindowX, x());
    WritePlacement(user.PreviewWindowY, y());
}

bool TPdgPreview::event(QEvent* event)
{
    // The placement is set before the base class handles the show event; FormActivate comes after
    // it and lays the page out for the resulting size.
    if (event->type() == QEvent::Show)
        FormShow();
    const bool handled = QDialog::event(event);
    // Shown and activated alike: a window manager may not activate it.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) && engine_)
        FormActivate();
    return handled;
}

void TPdgPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (auto* panel = findChild<QWidget*>("Panel1"))
        panel->resize(width(), kPanelHeight);
    ScrollBox1->setGeometry(0, kPanelHeight, width(), height() - kPanelHeight);
    // The page is fitted to the scroll box, so its size must be worked out again after the box has
    // changed.
    if (engine_)
        LayoutPaintBox();
}

void TPdgPreview::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

bool TPdgPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        if (static_cast<QWheelEvent*>(event)->angleDelta().y() > 0)
            actScrollUpExecute();
        else
            actScrollDownExecute();
        // Handled here, so the scroll area does not scroll a second time for the same turn.
        return true;
    }
    if (watched == PaintBox1) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragY_ = static_cast<QMouseEvent*>(event)->position().toPoint().y();
            dragging_ = true;
            setCursor(Qt::ClosedHandCursor);
        } else if (event->type() == QEvent::MouseMove && dragging_) {
            const int y = static_cast<QMouseEvent*>(event)->position().toPoint().y();
            QScrollBar* bar = ScrollBox1->verticalScrollBar();
            // Moves under 5 pixels leave dragY_ unchanged, so a slow drag adds up until it counts.
            // The check on the maximum also guards the division below.
            if (std::abs(y - dragY_) >= 5 && bar->maximum() > 0) {
                const double scale = double(ScrollBox1->viewport()->height()) / bar->maximum();
                bar->setValue(bar->value() + static_cast<int>(std::lround((dragY_ - y) * scale)));
                dragY_ = y;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
            unsetCursor();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Blocks until the preview is closed; the window lives on the stack for that time. Report is set
// first because FormShow reads it for the title.
void ShowPrintPreview(TPrintEngine& engine, const TPrintReportIdentity& report)
{
    TPdgPreview preview;
    preview.Report = report;
    preview.ShowPreview(engine);
}
