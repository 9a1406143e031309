// TPdgPreview ("Print Preview"): the pages a job laid out on a print engine,
// before anything is printed. The library paints each page into a Cairo
// context over an image the window shows; the window keeps the current
// page, the fit (width or height) and its placement per user, and prints
// the page shown, all pages or a range from there.
#pragma once

#include "printing/engine/TPrintEngine.h"

#include <QDialog>
#include <QImage>

#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

class TPdgPreview : public QDialog {
public:
    explicit TPdgPreview(QWidget* owner = nullptr);

    // Shows the engine's pages modally.
    void ShowPreview(TPrintEngine& engine);
    TPrintReportIdentity Report;

    // ---- handlers ----
    void FormShow();
    void FormActivate();
    void FormClose();
    void LayoutPaintBox();
    void teCurrentPageChange();
    void actFirstExecute();
    void actPrevExecute();
    void actNextExecute();
    void actLastExecute();
    void actPrintThisExecute();
    void actPrintAllExecute();
    void actPrintRangeExecute();
    void actFitWidthExecute();
    void actFitHeightExecute();
    void actTopExecute();
    void actBottomExecute();
    void actScrollUpExecute();
    void actScrollDownExecute();
    // The page as the window paints it: the library's drawing of the
    // current page at the paint box's size (grey only when out of range).
    QImage PaintedPage();

    int CurrentPage = 1;
    int FitMode = 0;  // 0 fit width, 1 fit height
    std::string BaseCaption;

    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10;
    QAction *actFirst, *actPrev, *actNext, *actLast, *actPrintThis, *actPrintAll, *actPrintRange, *actFitWidth,
        *actFitHeight, *actClose, *actTop, *actBottom, *actScrollUp, *actScrollDown;
    QLineEdit *teCurrentPage, *tePageCount;
    QScrollArea* ScrollBox1;
    QWidget* PaintBox1;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PaintBox1Paint();
    void Repaint();
    void UpdatePageControls();
    int PageCount();

    TPrintEngine* engine_ = nullptr;
    int dragY_ = 0;
    bool dragging_ = false;
};

// What EndDocument shows for an engine whose Preview is set.
void ShowPrintPreview(TPrintEngine& engine, const TPrintReportIdentity& report);
