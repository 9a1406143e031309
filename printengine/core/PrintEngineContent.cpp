// The engine object's content members: geometry and font settings, reports
// (lines, headings, tab stops, header and footer, snaking columns), labels
// (address, plain, sack, tray and free-text labels, with copies) and forms.
// Settings made before a composer is built are copied into it.
#include "printengine/core/PrintEngine.h"

#include <iostream>
#include <stdexcept>

namespace {
// Builds an object; when that fails, says so on the standard error stream in
// the engine's own words and lets the failure go on.
template <class Make>
auto reporting(const char* member, const char* object, Make make)
{
    // Returns what make returns. The log line is put together from both texts around the message,
    // so member ends in a space and object begins with one.
    try {
        return make();
    } catch (const std::exception& e) {
        std::cerr << member << '"' << e.what() << '"' << object << std::endl;
        // Rethrown unchanged, so the caller can still catch it by its own type. The assignment at
        // the call site is then never reached, and the old setting stays.
        throw;
    }
}
}  // namespace

int PrintEngine::setPageSize(double first, double second)
{
    pageRectangle_.setSize(Dimension(first, second, UNIT_IN));
    return 0;
}

int PrintEngine::setPageMargins(double top, double bottom, double left, double right)
{
    pageRectangle_.setMargins(Margin(top, bottom, left, right, UNIT_IN));
    // The printable corner depends on the margins, so it is taken after they are set. This puts
    // the pen back there and discards earlier movePen shifts.
    pageRectangle_.setPosition(pageRectangle_.printableCorner(0));
    return 0;
}

int PrintEngine::setOrientation(int orientation)
{
    pageRectangle_.setOrientation(orientation);
    return 0;
}

int PrintEngine::setFontFaceAndSize(const std::string& face, double size)
{
    // A report is sized either by a grid or by a font. A complete grid makes this return 16; 60
    // rows with 0 columns is no grid and does not block it.
    if (rows_ && columns_)
        return 16;
    // A failure here is logged and returned as 1, where most of the other setters rethrow it.
    try {
        fontFace_ = std::make_unique<std::string>(face);
        fontSize_ = std::make_unique<LinearScaleableDouble>(size, UNIT_PT);
    } catch (const std::exception& e) {
        std::cerr << "PrintEngine::setFontFaceAndSize(const string, double) reports exception \"" << e.what()
                  << "\" trying to create a string or an lsdouble." << std::endl;
        return 1;
    }
    return 0;
}

int PrintEngine::setFontSize(double size)
{
    // Not refused when a grid is set: without a font face the size does not compete with the grid,
    // and createLabelEngine uses it by itself.
    fontSize_ = reporting("PrintEngine::setFontSize(double) reports exception ", " trying to create an lsdouble.",
                          [&] { return std::make_unique<LinearScaleableDouble>(size, UNIT_PT); });
    return 0;
}

int PrintEngine::setRowAndColumnCounts(unsigned rows, unsigned columns)
{
    // The counterpart of the check in setFontFaceAndSize. A size alone, without a face, does not
    // block the grid.
    if (fontFace_ && fontSize_)
        return 14;
    rows_ = rows;
    columns_ = columns;
    return 0;
}

int PrintEngine::setSnakingColumns(unsigned count, double gutter)
{
    // Zero columns would leave no place for text, so 0 is taken as 1.
    snakingColumns_ = count == 0 ? 1 : count;
    snakingGutter_ = reporting("PrintEngine::setSnakingColumns(size_t, double) reports exception ",
                               " trying to create an lsdouble.",
                               [&] { return std::make_unique<LinearScaleableDouble>(gutter, UNIT_IN); });
    return 0;
}

int PrintEngine::setLabelSize(double first, double second)
{
    labelSize_ = std::make_unique<Dimension>(first, second, UNIT_IN);
    return 0;
}

int PrintEngine::setLabelMargins(double top, double bottom, double left, double right)
{
    // Margins and spacing are handed to the label engine when it is built, so a change after that
    // is refused instead of being ignored.
    if (labelEngine_)
        throw LabelEngineEstablishedException();
    labelMargins_ = reporting(
        "PrintEngine::setLabelMargins(const double, const double, const double, const double) reports exception ",
        " trying to create a Margin.", [&] { return std::make_unique<Margin>(top, bottom, left, right, UNIT_IN); });
    return 0;
}

int PrintEngine::setLabelSpacing(double first, double second)
{
    if (labelEngine_)
        throw LabelEngineEstablishedException();
    labelSpacing_ = reporting("PrintEngine::setLabelSpacing(const double, const double) reports exception ",
                              " trying to create a Dimension.",
                              [&] { return std::make_unique<Dimension>(first, second, UNIT_IN); });
    return 0;
}

int PrintEngine::setDuplicateCount(int count)
{
    // A refused count also resets the setting: after 3, a call with 0 returns 19 and leaves 1, not
    // 3.
    if (count < 1) {
        duplicateCount_ = 1;
        return 19;
    }
    duplicateCount_ = count;
    return 0;
}

// ---- reports ---------------------------------------------------------------

int PrintEngine::createReportEngine()
{
    if (!pageEngine_)
        throw PrintEngineMissingException();
    // Replacing the engine would lose lines it has not put on a page yet, so that is refused. An
    // engine with nothing pending is dropped and built anew.
    if (reportEngine_) {
        if (reportEngine_->hasUnprintedData())
            throw PrintEngineLogicException("Cannot recreate report engine with unprinted data");
        reportEngine_.reset();
    }
    // The constructor calls below dereference both objects, so a report without header or footer
    // gets empty ones.
    if (!header_)
        header_ = std::make_unique<HeaderFooter>(HeaderFooter::HEADER, false, "", "", "", false);
    if (!footer_)
        footer_ = std::make_unique<HeaderFooter>(HeaderFooter::FOOTER, false, "", "", "", false);
    const LinearScaleableDouble gutter = snakingGutter_ ? *snakingGutter_ : inches(0);
    // The grid and font setters refuse each other's complete setting, so at most one of these
    // branches applies. With neither, for example a size without a face, the check below raises an
    // exception.
    if (rows_ && columns_)
        reportEngine_ = std::make_unique<ReportEngine>(*pageEngine_, rows_, columns_, *header_, *footer_,
                                                       snakingColumns_, gutter);
    else if (fontFace_ && fontSize_)
        reportEngine_ = std::make_unique<ReportEngine>(*pageEngine_, *fontFace_, *fontSize_, *header_, *footer_,
                                                       snakingColumns_, gutter);
    if (!reportEngine_)
        throw InvalidStateException("A report needs either rows and columns or a font face and size.");
    // Stops set before the report existed are passed on now; later changes reach it from the tab
    // calls themselves.
    if (tabStops_)
        reportEngine_->setTabStops(*tabStops_);
    // The new engine has not started any headings. A true value left from the old one would make
    // addHeadingLine skip startHeadings.
    headingsPending_ = false;
    pageEngine_->setProgressCallback(progressCallback_);
    return 0;
}

int PrintEngine::freeReportEngine()
{
    // Unlike createReportEngine, this does not ask about unprinted data: lines still held by the
    // engine go with it.
    reportEngine_.reset();
    return 0;
}

ReportEngine& PrintEngine::requireReportEngine()
{
    if (!reportEngine_)
        throw InvalidStateException("No report has been started.");
    return *reportEngine_;
}

int PrintEngine::createHeader(bool allPages, const std::string& left, const std::string& center,
                              const std::string& right, bool rule)
{
    // The old header is replaced only after the new one has been built. createReportEngine takes
    // it from here.
    header_ = reporting("PrintEngine::createHeader(const bool, const string, const string, const string, const bool) "
                        "reports exception ",
                        " trying to create a HeaderFooter.", [&] {
                            return std::make_unique<HeaderFooter>(HeaderFooter::HEADER, allPages, left, center, right, rule);
                        });
    return 0;
}

int PrintEngine::createFooter(bool allPages, const std::string& left, const std::string& center,
                              const std::string& right, bool rule)
{
    footer_ = reporting("PrintEngine::createFooter(const bool, const string, const string, const string, const bool) "
                        "reports exception ",
                        " trying to create a HeaderFooter.", [&] {
                            return std::make_unique<HeaderFooter>(HeaderFooter::FOOTER, allPages, left, center, right, rule);
                        });
    return 0;
}

int PrintEngine::addHeadingLine(const std::string& text)
{
    ReportEngine& report = requireReportEngine();
    // Only the first heading line opens the block and the next report line closes it. Two headings
    // and one line give startHeadings, addLine, addLine, endHeadings, addLine.
    if (!headingsPending_) {
        report.startHeadings();
        headingsPending_ = true;
    }
    report.addLine(text);
    return 0;
}

int PrintEngine::clearHeadingLines()
{
    requireReportEngine().clearHeadings();
    return 0;
}

int PrintEngine::addReportLine(const std::string& text)
{
    ReportEngine& report = requireReportEngine();
    // The headings must be closed before this text goes in, or it would be added as one more
    // heading line.
    if (headingsPending_) {
        report.endHeadings();
        headingsPending_ = false;
    }
    report.addLine(text);
    return 0;
}

int PrintEngine::endSnakingColumnOrPage()
{
    requireReportEngine().endColumn();
    return 0;
}

int PrintEngine::setPageNumber(unsigned number)
{
    requireReportEngine().setPageNumber(number);
    return 0;
}

int PrintEngine::setTabs(double first, double last, double interval)
{
    // Replaces all earlier stops, including those from addTab. No page engine is needed here, so
    // tabs may be set before an output is selected.
    tabStops_ = reporting("PrintEngine::setTabs(double, double, double) reports exception ",
                          " trying to create a TabStops.",
                          [&] { return std::make_unique<TabStops>(inches(first), inches(last), inches(interval)); });
    if (reportEngine_)
        reportEngine_->setTabStops(*tabStops_);
    return 0;
}

int PrintEngine::addTab(double position)
{
    requirePageEngine();
    // The first stop added without an earlier setTabs starts from a default TabStops; later ones
    // extend the set already there.
    if (!tabStops_)
        tabStops_ = reporting("PrintEngine::addTab(const double) reports exception ", " trying to create a TabStops.",
                              [] { return std::make_unique<TabStops>(); });
    tabStops_->addTab(inches(position));
    if (reportEngine_)
        reportEngine_->setTabStops(*tabStops_);
    return 0;
}

int PrintEngine::clearAllTabs()
{
    requirePageEngine();
    // A running report gets a default TabStops in place of its old ones. The member is emptied as
    // well, so the next report is built without any being passed.
    if (reportEngine_)
        reportEngine_->setTabStops(TabStops());
    tabStops_.reset();
    return 0;
}

void PrintEngine::addAlignedLine(const std::string& text, const std::string& alignment)
{
    ReportEngine& report = requireReportEngine();
    // A report set up by rows and columns has no face and size stored here, so aligned lines are
    // refused for it.
    if (!fontFace_ || !fontSize_)
        throw InvalidStateException("An aligned line needs the report's font face and size.");
    report.setFont(*fontFace_, *fontSize_);
    // The comparison is exact: "right" gives 2, "center" gives 1 and any other text, "Right"
    // included, gives 0.
    report.addAlignedLine(text, alignment == "right" ? 2 : alignment == "center" ? 1 : 0);
}

void PrintEngine::movePen(double dx, double dy)
{
    // Taken by reference, so the changes below move the rectangle's own position; a copy would
    // lose them.
    Point& p = pageRectangle_.position();
    p.x.addPlain(dx);
    // dx is added but dy is subtracted, so a positive dy makes y smaller.
    p.y.subtractPlain(dy);
}

// ---- labels ----------------------------------------------------------------

int PrintEngine::createLabelEngine(int labelOrder)
{
    // Labels still queued in the old engine would be lost with it, so they block a new one. An
    // empty engine is dropped even if one of the checks below then fails.
    if (labelEngine_) {
        if (labelEngine_->queuedCount() > 0)
            throw PrintEngineLogicException("cannot recreate label engine with unprinted labels");
        labelEngine_.reset();
    }
    if (!pageEngine_)
        throw PageEngineMissingException();
    if (!labelSize_)
        throw PrintEngineLogicException("Cannot create label engine without label size");
    const Margin margins = labelMargins_ ? *labelMargins_ : Margin(0, 0, 0, 0, UNIT_MICRONS);
    // Without a spacing the label size is used: labels of 4 by 2 inches get a spacing of 4 by 2,
    // not 0.
    const Dimension spacing = labelSpacing_ ? *labelSpacing_ : *labelSize_;
    // In line mode no label engine is built and the call still succeeds; the add calls then put
    // labels into queuedLabels_.
    if (!lineMode_) {
        labelEngine_ = std::make_unique<LabelEngine>(*pageEngine_, *labelSize_, margins, spacing, labelOrder);
        if (!labelEngine_)
            throw PrintEngineLogicException("failed to create the label engine");
    }
    if (labelEngine_ && fontSize_)
        labelEngine_->setFontSize(*fontSize_);
    // The page engine learns the callback here, so one set later has no effect on it until another
    // composer is created.
    pageEngine_->setProgressCallback(progressCallback_);
    return 0;
}

LabelEngine& PrintEngine::requireLabelEngine()
{
    if (!labelEngine_)
        throw InvalidStateException("No label run has been started.");
    return *labelEngine_;
}

int PrintEngine::addAddressLabel(const std::string lines[10], bool breakFlag)
{
    // Copies are made by adding the label again: a count of 3 gives three entries in a row, each
    // with the same break flag. The other add calls work the same way.
    for (int copy = 0; copy < duplicateCount_; ++copy) {
        // Line mode has no label engine, so it must be tested before requireLabelEngine, which
        // would raise an exception.
        if (lineMode_)
            queuedLabels_.push_back(std::make_unique<AddressLabel>(lines, breakFlag));
        else
            requireLabelEngine().addAddressLabel(lines, breakFlag);
    }
    return 0;
}

int PrintEngine::addAddressLabel(std::shared_ptr<AddressLabel> label)
{
    for (int copy = 0; copy < duplicateCount_; ++copy) {
        // The queue owns its labels singly, so each copy is a new object made from the caller's
        // label, which must not be null. The label engine gets the shared pointer instead.
        if (lineMode_)
            queuedLabels_.push_back(std::make_unique<AddressLabel>(*label));
        else
            requireLabelEngine().addAddressLabel(label);
    }
    return 0;
}

int PrintEngine::addLabel(const char* const lines[8], bool breakFlag)
{
    for (int copy = 0; copy < duplicateCount_; ++copy) {
        if (lineMode_) {
            auto label = std::make_unique<Label>(8, lines);
            // This constructor takes only the count and the lines, so the break flag is set
            // separately, before the label moves into the queue.
            label->setBreak(breakFlag);
            queuedLabels_.push_back(std::move(label));
        } else {
            requireLabelEngine().addLabel(lines, breakFlag);
        }
    }
    return 0;
}

int PrintEngine::addSackLabel(const std::string lines[6], bool breakFlag)
{
    for (int copy = 0; copy < duplicateCount_; ++copy) {
        if (lineMode_)
            queuedLabels_.push_back(std::make_unique<SackLabel>(lines, breakFlag));
        else
            requireLabelEngine().addSackLabel(lines, breakFlag);
    }
    return 0;
}

int PrintEngine::addTrayLabel(const std::string lines[6], bool zebraStripe, bool breakFlag)
{
    for (int copy = 0; copy < duplicateCount_; ++copy) {
        if (lineMode_)
            queuedLabels_.push_back(std::make_unique<TrayLabel>(lines, zebraStripe, breakFlag));
        else
            requireLabelEngine().addTrayLabel(lines, zebraStripe, breakFlag);
    }
    return 0;
}

int PrintEngine::newTextLabel()
{
    // Starts a new object instead of clearing the old one, which the label engine may still share.
    currentTextLabel_ = std::make_shared<Label>();
    return 0;
}

int PrintEngine::addTextLine(const std::string& text)
{
    // Without a newTextLabel call there is nothing to add to; this is reported as 18, not as an
    // exception.
    if (!currentTextLabel_)
        return 18;
    currentTextLabel_->addLine(text);
    return 0;
}

int PrintEngine::addTextLabel(bool breakFlag)
{
    if (!currentTextLabel_)
        return 18;
    // The current label stays current afterwards, so newTextLabel has to be called before the
    // lines of the next one.
    for (int copy = 0; copy < duplicateCount_; ++copy) {
        currentTextLabel_->setBreak(breakFlag);
        if (lineMode_) {
            // Copied as it is now, so lines added to the current label later do not change the
            // queued one.
            queuedLabels_.push_back(std::make_unique<Label>(*currentTextLabel_));
        } else {
            requireLabelEngine().addTextLabel(currentTextLabel_);
        }
    }
    return 0;
}

int PrintEngine::noMoreLabels()
{
    if (lineMode_) {
        PageEngine& engine = requirePageEngine();
        // Line mode prints the whole run at once: the document is opened first, then the queue is
        // printed, then the document is closed. An exception in any of these leaves printed_
        // unset.
        engine.startDocument();
        engine.printLabels(queuedLabels_, progressCallback_);
        engine.endDoc();
        printed_ = true;  // the labels went to the printer's output
        return 0;
    }
    // Outside line mode the labels are only laid out here; one of the print calls still has to
    // follow.
    requireLabelEngine().layOutLabels();
    return 0;
}

// ---- forms -----------------------------------------------------------------

int PrintEngine::createFormEngine()
{
    // Dropped before any check, so a failed call leaves no form engine instead of the old one.
    formEngine_.reset();
    if (!pageEngine_)
        throw PageEngineMissingException();
    // Line mode skips this without an error; a later attempt to stamp data then raises the
    // exception for a missing form engine.
    if (!lineMode_) {
        // The maker may be empty and may return null; both end in the exception below.
        if (const FormEngineMaker& make = formEngineMaker())
            formEngine_ = make(*pageEngine_);
        if (!formEngine_)
            throw PrintEngineLogicException("failed to create the form engine");
    }
    // The value font is set only when face and size are both known; a size from setFontSize alone
    // is not used for forms.
    if (formEngine_ && fontFace_ && fontSize_)
        formEngine_->setValueFont(*fontFace_, *fontSize_);
    pageEngine_->setProgressCallback(progressCallback_);
    return 0;
}

int PrintEngine::stampForm(const std::string& packageName, const std::string& data)
{
    requirePageEngine();
    // Empty data succeeds even without a form engine. Returning here also guarantees a first
    // character for the test of data[0] below.
    if (data.empty())
        return 0;
    if (!formEngine_)
        throw InvalidStateException("No form engine has been created.");
    // The last argument tells whether the data begins with '<': "<a>" gives true, while " <a>"
    // gives false because of its leading space.
    return stampFormWith([&](FormEngine& forms) { forms.stamp(packageName, data, data[0] == '<'); });
}

int PrintEngine::stampFormWith(const std::function<void(FormEngine&)>& stamping)
{
    requirePageEngine();
    if (!formEngine_)
        throw InvalidStateException("No form engine has been created.");
    stamping(*formEngine_);
    // Read only after stamping has returned; if it raises an exception, the values of the previous
    // stamping stay.
    returnValues_ = formEngine_->returnValues();
    return 0;
}

// ---- end of a job ------------------------------------------------------------

void PrintEngine::releaseJobContent()
{
    header_.reset();
    footer_.reset();
    tabStops_.reset();
    reportEngine_.reset();
    // Cleared with the report engine, since it describes that engine's state.
    headingsPending_ = false;
    fontFace_.reset();
    fontSize_.reset();
    snakingGutter_.reset();
    // With the counts at zero and the font gone, the next job may choose either a grid or a font;
    // a leftover value would make the other setter refuse.
    columns_ = rows_ = 0;
    labelEngine_.reset();
    labelMargins_.reset();
    labelSize_.reset();
    labelSpacing_.reset();
    // noMoreLabels leaves the queue filled, so without this the next line mode job would print
    // these labels again.
    queuedLabels_.clear();
    formEngine_.reset();
}
