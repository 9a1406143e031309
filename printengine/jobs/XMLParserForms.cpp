// The children of a form job: the package (layout), the data file (data)
// and data given inline (datum).
#include "printengine/jobs/XMLParser.h"


void XMLParser::startLayout(const XMLAttributes& attributes)
{
    trace("130");
    ++depth;
    for (const auto& [key, value] : attributes)
        if (key == "src")
            formLayoutSource = value;
}

void XMLParser::startData(const XMLAttributes& attributes)
{
    trace("131");
    ++depth;
    formDataSource = attributeText(attributes, "src");
}

void XMLParser::startDatum(const XMLAttributes& attributes)
{
    trace("132");
    startText(5);
    datumName = attributeText(attributes, "name");
}

void XMLParser::endDatum()
{
    trace("213");
    --depth;
    // The text is the datum's expression, evaluated when the form is stamped.
    formValues.insert(Value(datumName, takeText()), false);
}

void XMLParser::lowerLevel() { --depth; }
