// The elements of the job language that every job shares: the root, the job
// elements, the settings, and the preparation of the engine or label file
// (set_page_engine). The rule table says where each element may stand.
#include "printengine/jobs/XMLParser.h"

#include "printengine/core/PrintEngine.h"
#include "printengine/jobs/FormPackageEngine.h"

#include <iostream>

namespace {
// The three literals join into one line of 37 column names; each of the first two must keep its
// closing comma or two names would run together. The row carries no line ending of its own, since
// openLabelFile adds the CR LF.
const std::string csvHeaderText =
    "OEL,KEY,NAME,NAME2,ADDR,ADDR2,CITY,STATE,ZIP9,EXPIRATION_DATE,COUNTRY,BREAK,LAST_LINE,ID,WS,ELOT,BUNDLE,SACK,"
    "EXTRA,CARRT,ZIP5,PLUS4,DP,AUTO,POSTNET,OBS1,CONTAINER_BREAK,GROUP_BREAK,LIST_ID,IMBC_TRACK,IN_COUNTY,"
    "COUNTY_CODE,LIST_SECTION,REQUESTED,ROTATE,USPS4CB,FULL_IMBC";

// Nine fields, each ended by the group separator 0x1D.
std::string js2HeaderText()
{
    const char group = '\x1D';
    std::string header;
    // Starts with the record separator 0x1E. The field is 1 + 10 + 10 + 7 + 12 = 40 characters
    // long before its group separator. The leading char is added to a std::string, so this is
    // concatenation and not arithmetic on characters.
    header += '\x1E' + std::string(10, '0') + std::string(10, ' ') + std::string(7, '0') + std::string(12, ' ') + group;
    // The separator is wrapped in a std::string because a literal plus a bare char would move the
    // pointer 29 places instead of appending.
    header += "Intelligent Mail barcode****************************************]" + std::string(1, group);
    header += "Opt. Endorsement Line******************]" + std::string(1, group);
    header += "SubID*] ExpireDt*] Sack and Pa Vis Vis" + std::string(1, group);
    header += "Name line 1****************************]" + std::string(1, group);
    header += "Name line 2****************************]" + std::string(1, group);
    header += "Address  line 1************************]" + std::string(1, group);
    header += "Address  line 1************************]" + std::string(1, group);
    header += "City********************] St ZIP+4****]" + std::string(1, group);
    return header;
}

}  // namespace

// Each row ties a name to the level and job kind where it may stand. The root raises the level
// from 0 to 1, a job element to 2 and settings to 3. Thus pagesize needs level 3, and
// inSettingsElement as well, because form jobs also reach level 3 through layout and data.
// Settings has two rows: in a label job with a layout override the first refuses and only the
// second fits; without an override both fit.
const std::vector<XMLParser::ElementRule>& XMLParser::elementRules()
{
    using P = XMLParser;
    // Built once, at the first call, and constant afterwards, so pointers to its rows stay valid
    // for openElements. The lambda lets the list grow before it is frozen.
    static const std::vector<ElementRule> rules = [] {
    std::vector<ElementRule> rules = {
        {"printjob", -1, 0, nullptr, &P::startPrintJob, &P::endPrintJob},
        {"report", 1, 0, nullptr, &P::startReport, &P::endReport},
        {"labels", 1, 0, nullptr, &P::startLabels, &P::endLabels},
        {"form", 1, 0, nullptr, &P::startForm, &P::endForm},
        {"settings", 2, 0, &P::noLayoutOverride, &P::startSettings, &P::endSettings},
        {"settings", 2, 2, nullptr, &P::skipSettings, nullptr},
        {"pagesize", 3, 0, &P::inSettingsElement, &P::pageSize, nullptr},
        {"pagemargins", 3, 0, &P::inSettingsElement, &P::pageMargins, nullptr},
        {"font", 3, 0, &P::inSettingsElement, &P::font, nullptr},
        {"header", 3, 3, &P::inSettingsElement, &P::header, nullptr},
        {"footer", 3, 3, &P::inSettingsElement, &P::footer, nullptr},
        {"columns", 3, 3, &P::inSettingsElement, &P::columns, nullptr},
        {"fixed", 3, 3, &P::inSettingsElement, &P::fixed, nullptr},
        {"duplicate", 3, 2, &P::inSettingsElement, &P::duplicate, nullptr},
        {"duplicate", 2, 2, nullptr, &P::duplicate, nullptr},
        {"print", 3, 2, &P::inSettingsElement, &P::print, nullptr},
        {"labelsize", 3, 2, &P::inSettingsElement, &P::labelSize, nullptr},
        {"labelmargins", 3, 2, &P::inSettingsElement, &P::labelMargins, nullptr},
        {"labelspacing", 3, 2, &P::inSettingsElement, &P::labelSpacing, nullptr},
        // The program's report and label jobs mark each record's start.
        {"marker", 2, 3, nullptr, &P::marker, nullptr},
        {"marker", 2, 2, nullptr, &P::marker, nullptr},
        {"tabclear", 2, 3, nullptr, &P::tabClear, nullptr},
        {"tab", 2, 3, nullptr, &P::tab, nullptr},
        {"tabs", 2, 3, nullptr, &P::tabs, nullptr},
        {"heading", 2, 3, nullptr, &P::startHeading, &P::endHeading},
        {"line", 2, 3, nullptr, &P::startReportLine, &P::endReportLine},
        {"columnbreak", 2, 3, nullptr, &P::columnBreak, nullptr},
        {"pagebreak", 2, 3, nullptr, &P::pageBreak, nullptr},
        {"page", 2, 3, nullptr, &P::page, nullptr},
        {"clearheading", 2, 3, nullptr, &P::clearHeading, nullptr},
        {"layout", 2, 1, nullptr, &P::startLayout, &P::lowerLevel},
        {"data", 2, 1, nullptr, &P::startData, &P::lowerLevel},
        {"datum", 3, 1, nullptr, &P::startDatum, &P::endDatum},
    };
    // Appends the label elements' rows, which are kept with their handlers.
    addPostalFieldRules(rules);
    return rules;
    }();
    return rules;
}

// ---- root and job elements ---------------------------------------------------

void XMLParser::startPrintJob(const XMLAttributes&)
{
    trace("100");
    inPrintJob = true;
    ++depth;
    progress(2, 1);
}

void XMLParser::endPrintJob()
{
    trace("201");
    // Only level 1 closes the job. After startJob found no engine the level is already 0, and
    // lowering it again would make it -1 and report an end for a job that was cut short.
    if (depth != 1)
        return;
    inPrintJob = false;
    --depth;
    progress(2, 2);
}

// Common entry of the three job elements; kind is 1 for a form, 2 for labels and 3 for a report,
// the same numbers the rule table uses. On false the caller must return at once, because engine()
// dereferences the pointer without a check.
bool XMLParser::startJob(int kind, int progressCode, const char* missingEngineTrace)
{
    if (!printEngine) {
        // Without an engine the rest of the document counts as outside a job.
        inPrintJob = false;
        // At level 0 the rows that ask for level 1 or more no longer fit, so the children of this
        // job and any later job element beside it are not run.
        depth = 0;
        recordError(9, 3);
        progress(progressCode, 0);
        trace(missingEngineTrace);
        return false;
    }
    jobKind = kind;
    ++depth;
    return true;
}

// Call it only after startJob returned true. Keys are compared exactly, unknown ones are passed
// over, and an attribute that is absent leaves the engine's value untouched.
void XMLParser::copyReportHeader(const XMLAttributes& attributes)
{
    for (const auto& [key, value] : attributes) {
        if (key == "date")
            engine().setReportDate(value);
        else if (key == "description")
            engine().setReportDescription(value);
        else if (key == "list")
            engine().setReportList(value);
        else if (key == "report")
            engine().setReportName(value);
        else if (key == "site")
            engine().setReportSite(value);
    }
}

void XMLParser::startReport(const XMLAttributes& attributes)
{
    trace("101");
    if (!startJob(3, 4, "xml report encountered without a report print engine"))
        return;
    copyReportHeader(attributes);
    // Set for each report, since pagesize only ever switches to landscape: a landscape report
    // would otherwise leave its orientation to the next one.
    storeResult(engine().setOrientation(PORTRAIT));
    progress(4, 1);
}

void XMLParser::endReport()
{
    trace("202");
    // Covers a report without a settings element, whose engine may not have been created yet when
    // endDoc needs it.
    set_page_engine();
    storeResult(engine().endDoc());
    engine().freeReportEngine();
    --depth;
    progress(4, 2);
}

void XMLParser::startLabels(const XMLAttributes& attributes)
{
    trace("102");
    recordCount = 0;
    if (!startJob(2, 5, "xml labels encountered without a label print engine"))
        return;
    // The override takes the place of the settings element, so its values and print order must be
    // in force before any label arrives. The print element cannot change labelOrder afterwards, as
    // it is accepted only inside settings.
    if (pageLayoutOverride) {
        pageLayoutOverride->applyTo(printEngine);
        labelOrder = pageLayoutOverride->printOrder();
    }
    copyReportHeader(attributes);
    progress(5, 1);
}

void XMLParser::endLabels()
{
    trace("203");
    // Even a job with no labels gets its output prepared: an unsplit label file is opened and
    // given its header here if nothing opened it earlier.
    set_page_engine();
    if (labelFileOutput()) {
        trace("203.1");
        // Only the pointer is dropped; labelFiles still owns the file. A second labels element in
        // the same parse finds it there by name and goes on in it, without another header.
        outputFile = nullptr;
    } else if (!ipjOutput) {
        trace("203.2");
        storeResult(engine().noMoreLabels());
    }
    --depth;
    progress(5, 2);
}

void XMLParser::startForm(const XMLAttributes& attributes)
{
    trace("129");
    if (!startJob(1, 4, "xml form encountered without a print engine"))
        return;
    // Each form stamps only its own datums.
    formValues.clear();
    copyReportHeader(attributes);
    progress(4, 1);
}

// Picks the source of the form's values. The layout is tested first, so when layout and data are
// both unreadable only error 2 is recorded. Inline datums win over a data file; the file is tried
// only when there are none, and error 3 means that neither was to be had.
void XMLParser::endForm()
{
    trace("212");
    set_page_engine();
    // An empty name counts as unreadable, which covers a form that never named its layout or data.
    auto readable = [](const std::string& name) {
        std::ifstream probe(name);
        return !name.empty() && probe.good();
    };
    if (!readable(formLayoutSource)) {
        recordError(2, 1);
    } else if (formValues.size() > 0) {
        FormData data("");
        // A copy: formValues itself keeps its entries until the next form clears them.
        data.values() = formValues;
        storeResult(engine().stampFormWith([&](FormEngine& forms) {
            if (auto* packages = dynamic_cast<FormPackageEngine*>(&forms))
                packages->stamp(formLayoutSource, data);
        }));
    } else if (readable(formDataSource))
        storeResult(engine().stampForm(formLayoutSource, formDataSource));
    else
        recordError(3, 1);
    --depth;
    progress(4, 2);
}

// Changes nothing; the function exists so that the marker rows have a start handler to point to.
void XMLParser::marker(const XMLAttributes&) {}

// ---- settings ----------------------------------------------------------------

void XMLParser::startSettings(const XMLAttributes&)
{
    trace("103");
    ++depth;
    // Tells this level 3 from the one that layout and data reach in form jobs.
    inSettings = true;
    progress(3, 1);
}

// Leaves the level at 2, so the children that need level 3 find no rule and the override stands.
// The exception is duplicate, which has a row for level 2 in label jobs and still takes effect
// inside skipped settings.
void XMLParser::skipSettings(const XMLAttributes&)
{
    trace("103");
    trace("settings are being ignored, because we have a page layout override");
}

void XMLParser::endSettings()
{
    trace("204.start");
    // The engine is prepared at the end tag, not at the start, because createLabelEngine takes
    // labelOrder, which a print element inside the settings may just have set.
    set_page_engine();
    --depth;
    inSettings = false;
    trace("204.done");
}

// Attributes may come in any order: orientation is passed on as it is met, the size once after the
// loop, so the size always follows the orientation. A missing height or width is sent as 0, and an
// orientation other than "landscape" changes nothing.
void XMLParser::pageSize(const XMLAttributes& attributes)
{
    trace("104");
    double height = 0, width = 0;
    for (const auto& [key, value] : attributes) {
        if (key == "height")
            height = stringToDouble(value);
        else if (key == "width")
            width = stringToDouble(value);
        else if (key == "orientation" && value == "landscape")
            storeResult(engine().setOrientation(LANDSCAPE));
    }
    storeResult(engine().setPageSize(width, height));
}

void XMLParser::pageMargins(const XMLAttributes& attributes)
{
    trace("105");
    storeResult(engine().setPageMargins(attributeNumber(attributes, "top"), attributeNumber(attributes, "bottom"),
                                        attributeNumber(attributes, "left"), attributeNumber(attributes, "right")));
}

void XMLParser::font(const XMLAttributes& attributes)
{
    trace("106");
    const double size = attributeNumber(attributes, "size", 12.0);
    // Label jobs pass on the size alone; a face given there is ignored.
    if (jobKind == 2)
        storeResult(engine().setFontSize(size));
    else
        storeResult(engine().setFontFaceAndSize(attributeText(attributes, "face", "Courier"), size));
}

void XMLParser::header(const XMLAttributes& attributes)
{
    trace("107");
    storeResult(engine().createHeader(attributeFlag(attributes, "all"), attributeText(attributes, "left"), attributeText(attributes, "center"),
                                      attributeText(attributes, "right"), attributeFlag(attributes, "rule")));
}

void XMLParser::footer(const XMLAttributes& attributes)
{
    trace("108");
    storeResult(engine().createFooter(attributeFlag(attributes, "all"), attributeText(attributes, "left"), attributeText(attributes, "center"),
                                      attributeText(attributes, "right"), attributeFlag(attributes, "rule")));
}

void XMLParser::columns(const XMLAttributes& attributes)
{
    trace("109");
    storeResult(engine().setSnakingColumns(static_cast<unsigned>(attributeInt(attributes, "count", 1)),
                                           attributeNumber(attributes, "gutter")));
}

void XMLParser::fixed(const XMLAttributes& attributes)
{
    trace("110");
    // Each count has its own default: rows="66" alone gives 66 rows of 80 characters.
    storeResult(engine().setRowAndColumnCounts(static_cast<unsigned>(attributeInt(attributes, "rows", 60)),
                                               static_cast<unsigned>(attributeInt(attributes, "characters", 80))));
}

void XMLParser::duplicate(const XMLAttributes& attributes)
{
    trace("111");
    storeResult(engine().setDuplicateCount(attributeInt(attributes, "count", 1)));
}

// Only stores the order; the engine learns it when prepareOutput creates the label engine. South
// with span gives downRun, south without it downPage, and any other or missing direction gives
// across, whatever span says.
void XMLParser::print(const XMLAttributes& attributes)
{
    trace("112");
    const bool south = attributeText(attributes, "direction", "east") == "south";
    labelOrder = !south ? across : attributeFlag(attributes, "span") ? downRun : downPage;
}

void XMLParser::labelSize(const XMLAttributes& attributes)
{
    trace("113");
    storeResult(engine().setLabelSize(attributeNumber(attributes, "width"), attributeNumber(attributes, "height")));
}

void XMLParser::labelMargins(const XMLAttributes& attributes)
{
    trace("114");
    storeResult(engine().setLabelMargins(attributeNumber(attributes, "top"), attributeNumber(attributes, "bottom"),
                                         attributeNumber(attributes, "left"), attributeNumber(attributes, "right")));
}

void XMLParser::labelSpacing(const XMLAttributes& attributes)
{
    trace("115");
    storeResult(engine().setLabelSpacing(attributeNumber(attributes, "width"), attributeNumber(attributes, "height")));
}

// ---- preparing the output ----------------------------------------------------

void XMLParser::openLabelFile(const std::string& fileName, bool writeHeader)
{
    // Looking up a new name inserts an empty entry, which is filled below. The reference stays
    // good while other files are added, as map entries do not move.
    std::unique_ptr<vxos::StagedOutput>& file = labelFiles[fileName];
    if (file) {
        // A section met again goes on in its file.
        outputFile = &file->Stream();
        return;
    }
    try {
        file = std::make_unique<vxos::StagedOutput>(fileName, vxos::StagedOutput::Access::Private);
    } catch (const std::exception& e) {
        // Removes the empty entry, so labelFiles never keeps a name without a file. The reference
        // above is dead from here on, which is harmless only because failLabelFile never returns.
        labelFiles.erase(fileName);
        failLabelFile("failed to open " + fileName, e);
    }
    // Borrowed from the entry in labelFiles; it must not be used once that entry is gone.
    outputFile = &file->Stream();
    if (!writeHeader)
        return;
    // Plain CSV without csvHeaderOutput, and both LB2 kinds, start without a header even when one
    // is asked for.
    if (csvHeaderOutput) {
        trace("writing CSV header");
        *outputFile << csvHeaderText << "\r\n";
    } else if (js2Output) {
        trace("writing JS2 header");
        *outputFile << js2HeaderText();
    }
}

// Labels written nowhere would be lost without a word: the job fails.
void XMLParser::failLabelFile(const std::string& what, const std::exception& e)
{
    std::cerr << "XML Parser " << what << ": " << e.what() << std::endl;
    // Set directly, so these values replace any error held before. The cause itself goes only to
    // the error stream.
    errorCode = -1;
    errorType = 1;
    // Handlers run inside expat, so the exception is held in handlerException until expat has
    // stopped, and then leaves Parse.
    throw XMLFileOpenException();
}

void XMLParser::set_page_engine()
{
    trace("set_page_engine(XMLParser& xml) {");
    prepareOutput();
    trace("}");
}

// May be called again and again within a job, and is, at the end of the settings and of the job:
// an open file or an existing engine is kept. For the same reason a labelOrder changed after the
// label engine was made does not reach it from here.
void XMLParser::prepareOutput()
{
    if (labelFileOutput()) {
        trace(csvOutput ? "CSV output" : js2Output ? "JS2 output" : "LB2 output");
        // No file is opened here, because which one to write depends on the list section of each
        // label.
        if (splitBySection) {
            trace("split CSV by list section");
            return;
        }
        if (!outputFile)
            openLabelFile(engine().getOutputFileName(), true);
        return;
    }
    // This output needs neither a label file nor one of the engines below.
    if (ipjOutput)
        return;
    if (jobKind == 1 && !engine().hasFormEngine()) {
        engine().createFormEngine();
    } else if (jobKind == 2 && !engine().hasLabelEngine()) {
        trace("calling createLabelEngine(" + std::to_string(labelOrder) + ")");
        engine().createLabelEngine(labelOrder);
        trace("called createLabelEngine(" + std::to_string(labelOrder) + ")");
    } else if (jobKind == 3 && !engine().hasReportEngine()) {
        trace("calling createReportEngine()");
        engine().createReportEngine();
        trace("called createReportEngine()");
    }
}
