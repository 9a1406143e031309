// The library's one engine object: the output choice (a printer through the
// Cairo page engine "gdi", a raw printer driver writing command bytes into an
// output file, or a label record file), the page engine that records and
// prints the pages, the composers of reports, labels and forms, the page and
// label geometry, the font settings and the header texts of the current
// report. The flat C functions and the job parsers drive it.
#pragma once

#include "printengine/core/FormEngine.h"
#include "printengine/core/HeaderFooter.h"
#include "printengine/core/Label.h"
#include "printengine/core/LabelEngine.h"
#include "printengine/core/PageEngine.h"
#include "printengine/core/ReportEngine.h"
#include "printengine/core/TabStops.h"
#include "printengine/core/PrintEngineExceptions.h"
#include "printengine/core/RawOutputSupport.h"
#include "platform/os/StagedOutput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Holds the state of one print job at a time and passes each call to the object that does the
// work. Selecting an output creates the page engine; settings are then collected in members, a
// report, label or form engine is built from them on top of the page engine, and content goes
// through that composer onto pages. The print calls send the pages out and mark the job printed,
// and closePrinter commits or abandons a raw output accordingly. Replacing the page engine
// destroys the composers, so they must be created again after a new selection.
enum ORIENTATION : int { PORTRAIT = 0, LANDSCAPE = 1 };

// Calls report trouble in two ways: some refusals come back as a nonzero int, while missing
// engines and failed operations raise exceptions. A caller has to handle both, and 0 means
// success. The object cannot be copied, since it owns its engines and output through unique
// pointers.
class PrintEngine {
public:
    PrintEngine();
    ~PrintEngine();
    PrintEngine(const PrintEngine&) = delete;
    PrintEngine& operator=(const PrintEngine&) = delete;

    // Output selection and listing.
    std::vector<std::string> getAllPrinterNames(const std::string& driverDirectory, bool namesOnly = false);
    // "gdi" takes the second argument as a printer name, any other driver as an output file name.
    // Both names are stored before the page engine is created, so they remain even if that fails.
    int selectPrinter(const std::string& driverName, const std::string& printerOrFile);
    int selectPrinterDialog(const std::string& driverName);
    std::string getDriverName() const { return driverName_; }
    std::string getPrinterSpool() const { return printerName_; }
    std::string getOutputFileName() const { return outputFileName_; }
    int setFontDirectory(const std::string& directory);
    const std::string& fontDirectory() const { return fontDirectory_; }
    void setDocumentName(const std::string& name);
    const std::string& documentName() const { return documentName_; }
    // Only stored here. The page engine receives it when a report, label or form engine is
    // created, so it should be set before that; noMoreLabels in line mode passes it directly.
    void setProgressCallback(ProgressCallback callback) { progressCallback_ = callback; }
    int enableDebugMode();
    int disableDebugMode();
    bool isDebugMode() const { return debugMode_; }
    int setTopBarCode();
    bool isTopBarCode() const { return topBarCode_; }
    // Can be called again for the stored driver and names; it destroys the composers and the old
    // page engine before it looks at the output.
    int createPageEngine();
    bool isLabelFileMode() const { return labelFileMode_; }
    bool isLineMode() const { return lineMode_; }

    // Printing and preview.
    int beginPage();
    int endPage();
    int endDoc();
    int beginRegion(const LinearScaleableDouble& x, const LinearScaleableDouble& y,
                    const LinearScaleableDouble& width, const LinearScaleableDouble& height);
    int endRegion();
    // In label file mode this returns 0 without printing anything.
    int printDoc();
    int printPage(int page);
    int printPageRanges(const std::string& ranges);
    int getPageCount();
    int previewPage(int page, cairo_t* dc, int top, int bottom, int left, int right);
    // Marks the job as not printed, so closePrinter will not put a raw output in place.
    int cancel();
    double getPageWidth() const { return pageRectangle_.size().width.in(UNIT_IN); }
    double getPageHeight() const { return pageRectangle_.size().height.in(UNIT_IN); }
    int closePrinter();

    // Geometry and fonts.
    int setPageSize(double first, double second);
    int setPageMargins(double top, double bottom, double left, double right);
    int setOrientation(int orientation);
    int getOrientation() const { return pageRectangle_.orientation(); }
    int setFontFaceAndSize(const std::string& face, double size);
    int setFontSize(double size);
    int setRowAndColumnCounts(unsigned rows, unsigned columns);
    int setSnakingColumns(unsigned count, double gutter);
    int setLabelSize(double first, double second);
    int setLabelMargins(double top, double bottom, double left, double right);
    int setLabelSpacing(double first, double second);
    int setDuplicateCount(int count);
    int duplicateCount() const { return duplicateCount_; }

    // Reports.
    int createReportEngine();
    int freeReportEngine();
    bool hasReportEngine() const { return reportEngine_ != nullptr; }
    // Null until createReportEngine succeeds, and again after closePrinter or a new output
    // selection, so the pointer must not be kept across those calls.
    ReportEngine* reportEngine() { return reportEngine_.get(); }
    int createHeader(bool allPages, const std::string& left, const std::string& center, const std::string& right, bool rule);
    int createFooter(bool allPages, const std::string& left, const std::string& center, const std::string& right, bool rule);
    int addHeadingLine(const std::string& text);
    int clearHeadingLines();
    int addReportLine(const std::string& text);
    int endSnakingColumnOrPage();
    int setPageNumber(unsigned number);
    int setTabs(double first, double last, double interval);
    int addTab(double position);
    int clearAllTabs();
    void addAlignedLine(const std::string& text, const std::string& alignment);
    void movePen(double dx, double dy);

    // Labels.
    int createLabelEngine(int labelOrder);
    bool hasLabelEngine() const { return labelEngine_ != nullptr; }
    // Stays null in line mode even after createLabelEngine has returned 0.
    LabelEngine* labelEngine() { return labelEngine_.get(); }
    int addAddressLabel(const std::string lines[10], bool breakFlag);
    int addAddressLabel(std::shared_ptr<AddressLabel> label);
    int addLabel(const char* const lines[8], bool breakFlag);
    int addSackLabel(const std::string lines[6], bool breakFlag);
    int addTrayLabel(const std::string lines[6], bool zebraStripe, bool breakFlag);
    int newTextLabel();
    int addTextLine(const std::string& text);
    int addTextLabel(bool breakFlag);
    Label* currentTextLabel() { return currentTextLabel_.get(); }
    int noMoreLabels();
    // Filled in line mode only; otherwise labels go straight to the label engine.
    const std::vector<std::unique_ptr<Label>>& queuedLabels() const { return queuedLabels_; }

    // Forms.
    int createFormEngine();
    bool hasFormEngine() const { return formEngine_ != nullptr; }
    int stampForm(const std::string& packageName, const std::string& data);
    // Stamps through the form engine with data the caller holds ready.
    int stampFormWith(const std::function<void(FormEngine&)>& stamping);
    const std::string& returnValues() const { return returnValues_; }

    // Header texts of the current report, stored by the print-job parser.
    const std::string& reportDate() const { return reportDate_; }
    const std::string& reportDescription() const { return reportDescription_; }
    const std::string& reportList() const { return reportList_; }
    const std::string& reportName() const { return reportName_; }
    const std::string& reportSite() const { return reportSite_; }
    void setReportDate(const std::string& s) { reportDate_ = s; }
    void setReportDescription(const std::string& s) { reportDescription_ = s; }
    void setReportList(const std::string& s) { reportList_ = s; }
    void setReportName(const std::string& s) { reportName_ = s; }
    void setReportSite(const std::string& s) { reportSite_ = s; }

    // The printer list text handed out through the C interface; replaced by
    // each call.
    const char* storeListText(std::string text);

    // Null before a successful selection and in label file mode. The pointer dies with the next
    // createPageEngine.
    PageEngine* pageEngine() { return pageEngine_.get(); }
    // The page engines receive this rectangle when they are built, and movePen changes its
    // position directly.
    Rectangle& pageRectangle() { return pageRectangle_; }

private:
    // Raises PageEngineMissingException instead of returning null, so callers can use the result
    // at once.
    PageEngine& requirePageEngine();
    // Drops the composers and the settings they were built from; called by closePrinter after the
    // page engine has been cancelled.
    void releaseJobContent();
    template <class MakeLabel> int queueCopies(MakeLabel make);
    ReportEngine& requireReportEngine();
    LabelEngine& requireLabelEngine();
    void appendFinderNames(std::unique_ptr<DriverFinder>& finder, int mask, const char* heading,
                           const char* objectText, bool namesOnly, bool raiseAgain);
    std::string findDriverFile(const std::string& name);

    bool labelFileMode_ = false;
    std::vector<std::string> printerNames_;
    std::string documentName_;
    std::string driverDirectory_ = "./";
    std::string fontDirectory_ = "./";
    // Filled by getAllPrinterNames and kept, because a driver's file is found through the finder
    // that knows its name.
    std::unique_ptr<DriverFinder> barCodeFinder_, dotMatrixFinder_, textOutputFinder_;
    bool debugMode_ = false;
    bool topBarCode_ = false;
    std::unique_ptr<PageEngine> pageEngine_;
    Rectangle pageRectangle_;
    std::string driverName_;
    std::string printerName_;
    std::string outputFileName_;
    // A raw driver's output file, put in place by closePrinter once the
    // document printed; a job that did not print leaves the old file.
    std::unique_ptr<vxos::StagedOutput> output_;
    // Set after a successful print call and read once by closePrinter, where it decides between
    // committing and abandoning output_.
    bool printed_ = false;
    // Turned on when the driver file comes from the text output finder, turned off by
    // closePrinter.
    bool lineMode_ = false;
    ProgressCallback progressCallback_ = nullptr;
    // Job content and settings (released by closePrinter).
    std::unique_ptr<HeaderFooter> header_, footer_;
    std::unique_ptr<TabStops> tabStops_;
    std::unique_ptr<ReportEngine> reportEngine_;
    // True while heading lines are being added, between startHeadings and endHeadings of the
    // report engine.
    bool headingsPending_ = false;
    // A font setting counts for a report only when face and size are both present; the size alone
    // still serves the label engine.
    std::unique_ptr<std::string> fontFace_;
    std::unique_ptr<LinearScaleableDouble> fontSize_;
    // Either count at zero means no grid is set, and a report then needs a font instead.
    unsigned columns_ = 0, rows_ = 0;
    unsigned snakingColumns_ = 1;
    // Null means no gutter was given; the report is then built with 0 inches.
    std::unique_ptr<LinearScaleableDouble> snakingGutter_;
    std::unique_ptr<LabelEngine> labelEngine_;
    // Keeps the labels of a line mode run until closePrinter, since printing them does not empty
    // it.
    std::vector<std::unique_ptr<Label>> queuedLabels_;
    std::unique_ptr<Margin> labelMargins_;
    std::unique_ptr<Dimension> labelSize_;
    // Null makes createLabelEngine use the label size as the spacing.
    std::unique_ptr<Dimension> labelSpacing_;
    // Shared, because the same label object is passed to the label engine once for each copy.
    std::shared_ptr<Label> currentTextLabel_;
    // Never below 1, so an added label is put in at least once.
    int duplicateCount_ = 1;
    std::unique_ptr<FormEngine> formEngine_;
    std::string reportDate_, reportDescription_, reportList_, reportName_ = "Printed report", reportSite_;
    // Taken from the form engine after each successful stamping, so it outlives that engine.
    std::string returnValues_;
    std::unique_ptr<std::string> listText_;
};
