// The print preview shown by EndDocument: the library's drawing of the page
// chosen, the page moves, and nothing printed unless asked.
#include "printing/dialogs/TPdgPreview.h"
#include "printing/engine/TXMLParser.h"
#include "printing/module/TRAWPrinter.h"

#include "PrintingTestSupport.h"

#include <cairo.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace printingtest;

namespace {

// The library's own drawing of a page at a size, for comparison.
QImage LibraryPage(TPrintEngine& engine, int page, QSize size)
{
    // Premultiplied ARGB32 is the pixel layout cairo uses for its own ARGB32, so both can share
    // the same memory.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the images are compared whole.
    image.fill(Qt::black);
    // The surface draws straight into the image's memory and does not own it, so it is destroyed
    // before the image is returned.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                   image.height(), image.bytesPerLine());
    cairo_t* dc = cairo_create(surface);
    engine.PreviewPage(page, dc, 0, image.height(), 0, image.width());
    cairo_destroy(dc);
    cairo_surface_destroy(surface);
    return image;
}

// Runs `look` on the preview once EndDocument shows it, then closes it.
void WhenShown(std::function<void(TPdgPreview&)> look)
{
    // The timer fires once an event loop runs, and that is the one the modal preview starts inside
    // EndDocument. WhenShown must therefore be called before EndDocument. `look` is copied, as
    // this function has returned by then.
    QTimer::singleShot(0, [look] {
        auto* preview = dynamic_cast<TPdgPreview*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda, so the tests also need a flag showing that `look`
        // ran.
        ASSERT_NE(preview, nullptr);
        look(*preview);
        // Without this the modal loop would go on and EndDocument would not return.
        preview->actClose->trigger();
    });
}

}  // namespace

TEST(Preview, ATenPagePreviewShowsTheLastPageForATooHighNumberAndPrintsNothing)
{
    TempHome home;
    AnsweredBoxes boxes;
    TRAWPrinter raw;
    // The printer is a file, so an unwanted print would leave something to find.
    raw.PrinterName = "file:" + home.File("printed.pdf");
    TPrintEngine engine;
    engine.RawPrinter = &raw;
    engine.PrinterDriver = "gdi";
    engine.Preview = true;
    TXMLParser parser;
    // One engine takes all three roles, so the job lands in it whichever kind it is.
    parser.Establish(nullptr, engine, engine, engine);
    ASSERT_TRUE(engine.OpenPrinter());
    parser.ParseFile(home.Write("job.xml", ReportJob(10)));
    ASSERT_EQ(engine.GetPageCount(), 10);

    bool looked = false;
    WhenShown([&](TPdgPreview& preview) {
        looked = true;
        EXPECT_EQ(preview.CurrentPage, 1);
        EXPECT_FALSE(preview.actPrev->isEnabled());
        // The job names only its report and list, so the date and site in the title stay blank.
        EXPECT_EQ(preview.windowTitle().toStdString(), "Print Preview - Test report printed on  at site  for Demo");
        preview.teCurrentPage->setText("99");
        preview.teCurrentPageChange();
        EXPECT_EQ(preview.CurrentPage, 10);
        EXPECT_FALSE(preview.actNext->isEnabled());
        const QImage shown = preview.PaintedPage();
        // Drawn at the shown size, since images of different sizes are never equal. The comparison
        // with page 9 proves that the pages can be told apart.
        EXPECT_EQ(shown, LibraryPage(engine, 10, shown.size()));
        EXPECT_NE(shown, LibraryPage(engine, 9, shown.size()));

        preview.teCurrentPage->setText("abc");
        preview.teCurrentPageChange();
        EXPECT_EQ(preview.CurrentPage, 10) << "letters change nothing";
        preview.teCurrentPage->setText("0");
        preview.teCurrentPageChange();
        EXPECT_FALSE(preview.actPrev->isEnabled());
        preview.actFirstExecute();
        preview.actNextExecute();
        EXPECT_EQ(preview.CurrentPage, 2);
        preview.actLastExecute();
        EXPECT_EQ(preview.CurrentPage, 10);
    });
    engine.EndDocument();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(std::filesystem::exists(home.File("printed.pdf"))) << "a preview prints nothing by itself";
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}
