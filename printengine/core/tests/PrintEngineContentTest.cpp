// The engine object's content members: settings that exclude each other,
// composers and their refusals, copies of labels, line mode and forms.
#include "RawSeam.h"
#include "RecordingPageEngine.h"
#include "printengine/core/PrintEngine.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {
// Member order matters: out is built from tmp, and pe is destroyed first, while the folder and the
// seam it uses still exist.
struct Job {
    RawSeam seam;
    VxTempFolder tmp;
    std::string out = tmp.File("out");
    PrintEngine pe;
    explicit Job(const char* driver = "Zebra")
    {
        pe.getAllPrinterNames("drivers");
        pe.selectPrinter(driver, out);
    }
    // The unchecked cast holds because the seam's finder supplies the recording engine. It needs a
    // successful selectPrinter, since the pointer is dereferenced.
    RecordingPageEngine& page() { return static_cast<RecordingPageEngine&>(*pe.pageEngine()); }
};

// Three of the ten lines have text, so one label prints three texts. The last slot, which carries
// the mail digits in PrintedOutputTest, is empty here.
const std::string tenLines[10] = {"", "JOHN DOE", "12 MAIN ST", "", "", "", "", "SPRINGFIELD IL", "", ""};

class StampRecorder : public FormEngine {
public:
    // Static because the print engine owns the recorder that the maker returns, and the test reads
    // the log without holding the object. It must be cleared before use.
    static inline std::vector<std::string> stamped;
    void setValueFont(const std::string& face, const LinearScaleableDouble&) override { stamped.push_back("font " + face); }
    void stamp(const std::string& package, const std::string& data, bool isDocument) override
    {
        stamped.push_back(package + (isDocument ? " doc " : " file ") + data);
    }
    std::string returnValues() const override { return "total=12"; }
};
}  // namespace

TEST(PrintEngineContent, FixedAndFontLayoutsExcludeEachOther)
{
    Job job;
    // Whichever layout is set first wins. The font face is then refused with 16, yet a bare font
    // size is still accepted and leaves the fixed layout in force.
    EXPECT_EQ(job.pe.setRowAndColumnCounts(60, 80), 0);
    EXPECT_EQ(job.pe.setFontFaceAndSize("Mono", 10), 16);
    EXPECT_EQ(job.pe.setFontSize(10), 0);
    EXPECT_EQ(job.pe.createReportEngine(), 0);  // the fixed layout
    // Closing forgets the layout choice. Without it the font face below would be refused again.
    job.pe.closePrinter();

    EXPECT_EQ(job.pe.setFontFaceAndSize("Mono", 10), 0);
    EXPECT_EQ(job.pe.setRowAndColumnCounts(60, 80), 14);
    job.pe.closePrinter();

    EXPECT_THROW(job.pe.createReportEngine(), InvalidStateException);
    job.pe.setFontSize(10);
    EXPECT_THROW(job.pe.createReportEngine(), InvalidStateException);  // a size without a face

    // This engine has neither a printer nor a layout, and the missing printer is what gets
    // reported, so that check comes first.
    PrintEngine none;
    EXPECT_THROW(none.createReportEngine(), PrintEngineMissingException);
}

TEST(PrintEngineContent, ReportEngineIsNotRebuiltOverUnprintedPages)
{
    Job job;
    job.pe.setFontFaceAndSize("Mono", 10);
    job.pe.createReportEngine();
    job.pe.addReportLine("x");
    try {
        job.pe.createReportEngine();
        FAIL();
    } catch (const PrintEngineLogicException& e) {
        EXPECT_STREQ(e.what(), "Cannot recreate report engine with unprinted data");
    }
    // Ending the document is enough to lift the refusal; nothing has to be printed.
    job.pe.endDoc();
    EXPECT_EQ(job.pe.createReportEngine(), 0);
}

TEST(PrintEngineContent, MarginsMoveThePenToThePrintableCorner)
{
    // Page settings live in the engine object itself, so they work before a printer is selected.
    PrintEngine pe;
    pe.setPageMargins(0.5, 0.5, 0.25, 0.25);
    EXPECT_EQ(pe.pageRectangle().position(), Point(0.25, 10.5, UNIT_IN));
    pe.setPageSize(11, 8.5);
    EXPECT_EQ(pe.getPageWidth(), 11);
    EXPECT_EQ(pe.setOrientation(LANDSCAPE), 0);
    EXPECT_EQ(pe.getOrientation(), LANDSCAPE);
}

TEST(PrintEngineContent, LabelEngineNeedsASizeAndFreezesMarginsAndSpacing)
{
    Job job;
    try {
        job.pe.createLabelEngine(across);
        FAIL();
    } catch (const PrintEngineLogicException& e) {
        EXPECT_STREQ(e.what(), "Cannot create label engine without label size");
    }
    job.pe.setLabelSize(2.625, 1);
    EXPECT_EQ(job.pe.createLabelEngine(across), 0);
    // Margins and spacing are fixed once the label engine exists, so they must be set before
    // createLabelEngine. The label size may still change.
    EXPECT_THROW(job.pe.setLabelMargins(0, 0, 0, 0), LabelEngineEstablishedException);
    EXPECT_THROW(job.pe.setLabelSpacing(3, 1), LabelEngineEstablishedException);
    EXPECT_EQ(job.pe.setLabelSize(4, 2), 0);

    job.pe.addAddressLabel(tenLines, false);
    try {
        job.pe.createLabelEngine(across);
        FAIL();
    } catch (const PrintEngineLogicException& e) {
        EXPECT_STREQ(e.what(), "cannot recreate label engine with unprinted labels");
    }
    // This composes the queued labels and empties the queue, which is what allows the engine to be
    // made again.
    job.pe.noMoreLabels();
    EXPECT_EQ(job.pe.createLabelEngine(across), 0);  // nothing left unprinted
}

TEST(PrintEngineContent, CopiesOfEachLabel)
{
    Job job;
    // A refused count leaves the old one in place, here the default of 1.
    EXPECT_EQ(job.pe.setDuplicateCount(0), 19);
    EXPECT_EQ(job.pe.duplicateCount(), 1);
    EXPECT_EQ(job.pe.addTextLabel(false), 18);  // no current text label yet
    EXPECT_EQ(job.pe.setDuplicateCount(3), 0);
    job.pe.setLabelSize(2.625, 1);
    job.pe.createLabelEngine(across);
    job.pe.addAddressLabel(tenLines, false);
    // Copies are queued as separate entries: three for the address label, then three more for the
    // text label make six.
    EXPECT_EQ(job.pe.labelEngine()->queuedCount(), 3u);
    // addTextLine and addTextLabel work on the current text label, so one has to be started first;
    // without it addTextLabel returns 18, as above.
    job.pe.newTextLabel();
    job.pe.addTextLine("free text");
    EXPECT_EQ(job.pe.addTextLabel(true), 0);
    EXPECT_EQ(job.pe.labelEngine()->queuedCount(), 6u);
    job.pe.noMoreLabels();
    EXPECT_EQ(job.page().pageTexts().at(0).size(), 12u);  // 3 x three address lines + 3 x one text line
}

TEST(PrintEngineContent, LineModeQueuesLabelsForTheRawEngine)
{
    Job job("Text");
    ASSERT_TRUE(job.pe.isLineMode());
    job.pe.setLabelSize(2.625, 1);
    // In line mode the create calls report success but build no composer, and the labels wait in
    // the engine object's own queue.
    EXPECT_EQ(job.pe.createLabelEngine(across), 0);
    EXPECT_FALSE(job.pe.hasLabelEngine());
    EXPECT_EQ(job.pe.createFormEngine(), 0);
    EXPECT_FALSE(job.pe.hasFormEngine());
    job.pe.setDuplicateCount(2);
    job.pe.addAddressLabel(tenLines, false);
    const std::string six[6] = {"1", "2", "3", "4", "5", "6"};
    job.pe.addTrayLabel(six, true, true);
    // Two copies of two labels make four entries in the order they were added, so index 2 is the
    // first tray copy. Its six texts become seven lines.
    EXPECT_EQ(job.pe.queuedLabels().size(), 4u);
    EXPECT_EQ(job.pe.queuedLabels()[2]->lineCount(), 7u);
    // For a raw engine this hands the queue over for printing and also ends the document.
    job.pe.noMoreLabels();
    EXPECT_EQ(job.page().labelsPrinted, 4);
    EXPECT_FALSE(job.page().isDocumentOpen());
    job.pe.closePrinter();
    EXPECT_TRUE(job.pe.queuedLabels().empty());
}

TEST(PrintEngineContent, FormsGoThroughTheInstalledStamper)
{
    Job job;
    try {
        job.pe.createFormEngine();
        FAIL();
    } catch (const PrintEngineLogicException& e) {
        EXPECT_STREQ(e.what(), "failed to create the form engine");
    }
    // The maker is installed for the whole process, not for one engine, so the test removes it
    // again at the end.
    installFormEngineMaker([](PageEngine&) { return std::make_unique<StampRecorder>(); });
    StampRecorder::stamped.clear();
    job.pe.setFontFaceAndSize("Courier New Bold", 10);
    EXPECT_EQ(job.pe.createFormEngine(), 0);
    // Empty data succeeds without reaching the stamper: the log below has no entry for it, and
    // returnValues stays empty until a form is really stamped.
    EXPECT_EQ(job.pe.stampForm("USPS_3541", ""), 0);
    EXPECT_EQ(job.pe.returnValues(), "");
    job.pe.stampForm("USPS_3541", "<form/>");
    job.pe.stampForm("USPS_3541", "data.xml");
    EXPECT_EQ(StampRecorder::stamped,
              (std::vector<std::string>{"font Courier New Bold", "USPS_3541 doc <form/>", "USPS_3541 file data.xml"}));
    EXPECT_EQ(job.pe.returnValues(), "total=12");
    installFormEngineMaker({});
    PrintEngine none;
    EXPECT_THROW(none.stampForm("USPS_3541", "<form/>"), PageEngineMissingException);
}

TEST(PrintEngineContent, ANewPageEngineTakesTheComposersOfTheOldOneWithIt)
{
    Job job;
    job.pe.setFontFaceAndSize("Mono", 10);
    job.pe.createReportEngine();
    job.pe.setLabelSize(2.625, 1);
    job.pe.createLabelEngine(across);
    // Selecting again replaces the page engine and drops both composers with it. Unlike
    // closePrinter, it keeps the font settings, so the report engine can be made again without
    // setting them anew.
    job.pe.selectPrinter("Zebra", job.out);
    EXPECT_FALSE(job.pe.hasReportEngine());
    EXPECT_FALSE(job.pe.hasLabelEngine());
    EXPECT_THROW(job.pe.addReportLine("x"), InvalidStateException);
    EXPECT_EQ(job.pe.createReportEngine(), 0);  // the settings are still there
}
