// The body elements of report jobs: tab stops, headings, lines, column and
// page breaks and page numbers. Each prepares the report engine first.
#include "printengine/jobs/XMLParser.h"

#include "printengine/core/PrintEngine.h"
#include "printengine/core/WindowsText.h"

void XMLParser::tabClear(const XMLAttributes&)
{
    trace("123");
    set_page_engine();
    storeResult(engine().clearAllTabs());
}

void XMLParser::tab(const XMLAttributes& attributes)
{
    trace("124");
    set_page_engine();
    storeResult(engine().addTab(attributeNumber(attributes, "stop")));
}

void XMLParser::tabs(const XMLAttributes& attributes)
{
    trace("124");
    set_page_engine();
    storeResult(engine().setTabs(attributeNumber(attributes, "first"), attributeNumber(attributes, "last"), attributeNumber(attributes, "interval")));
}

// A text element: raises the level and collects its character data.
void XMLParser::startText(int mode)
{
    ++depth;
    textBuffer.clear();
    textMode = mode;
}

// The collected text in the job's own bytes; collecting stops.
std::string XMLParser::takeText()
{
    std::string text = utf8ToWindows1252(textBuffer);
    textBuffer.clear();
    textMode = 0;
    return text;
}

void XMLParser::startHeading(const XMLAttributes&)
{
    trace("125");
    startText(2);
}

void XMLParser::endHeading()
{
    trace("210");
    set_page_engine();
    --depth;
    storeResult(engine().addHeadingLine(takeText()));
}

void XMLParser::startReportLine(const XMLAttributes&)
{
    trace("126");
    startText(4);
}

void XMLParser::endReportLine()
{
    trace("211");
    set_page_engine();
    --depth;
    storeResult(engine().addReportLine(takeText()));
}

void XMLParser::columnBreak(const XMLAttributes&)
{
    trace("127");
    set_page_engine();
    storeResult(engine().endSnakingColumnOrPage());
}

void XMLParser::pageBreak(const XMLAttributes&)
{
    trace("127");
    set_page_engine();
    storeResult(engine().endPage());
}

void XMLParser::page(const XMLAttributes& attributes)
{
    trace("128");
    set_page_engine();
    storeResult(engine().setPageNumber(static_cast<unsigned>(attributeInt(attributes, "number"))));
}

void XMLParser::clearHeading(const XMLAttributes&)
{
    trace("129");
    set_page_engine();
    storeResult(engine().clearHeadingLines());
}
