// Report definition files for the tests: a Report element with the header
// attributes every reader needs, extra attributes, and the sections' XML.
#pragma once

#include "testsupport/VxTempFolder.h"

#include <string>
#include <utility>
#include <vector>

namespace reporttest {

using TAttributes = std::vector<std::pair<std::string, std::string>>;

// Builds the XML of a report definition for the tests and writes it under the file name the tool
// looks for. DefinitionXml starts from a set of default attributes, lets the caller's replace or
// extend them, and puts the sections inside. Nothing is escaped, so callers pass text that is
// already valid XML.
inline std::string DefinitionXml(const TAttributes& extra, const std::string& sections)
{
    TAttributes attributes = {{"Name", "Test Report"},        {"AlphaReportID", "0Z"},    {"File", ""},
                              {"Format", "List"},             {"CharactersPerInch", "12"}, {"LinesPerInch", "6"},
                              {"CharactersPerLine", "80"},    {"LinesPerPage", "66"},     {"BottomLine", "60"},
                              {"BlankLabelsPerPackage", "0"}, {"NumberOfLabelsAcross", "1"},
                              {"EachLableDiffernt", "No"}};
    // Goes through the caller's attributes in order, so of two with one name the later wins.
    // Replacing in place matters because XML forbids an attribute twice in one element.
    for (const auto& [name, value] : extra) {
        bool replaced = false;
        for (auto& attribute : attributes)
            if (attribute.first == name) {
                attribute.second = value;
                replaced = true;
            }
        if (!replaced)
            attributes.emplace_back(name, value);
    }
    std::string xml = "<Report";
    for (const auto& [name, value] : attributes)
        xml += "\n  " + name + "=\"" + value + "\"";
    return xml + ">\n" + sections + "</Report>\n";
}

// Writes qprprt<ID>.xml into the folder.
inline std::string WriteDefinition(const VxTempFolder& folder, const std::string& id, const TAttributes& extra = {},
                                   const std::string& sections = "")
{
    TAttributes attributes = extra;
    // Put in front so that an AlphaReportID in extra, being handled later, still overrides it. The
    // file name follows id either way.
    attributes.insert(attributes.begin(), {"AlphaReportID", id});
    return folder.Write("qprprt" + id + ".xml", DefinitionXml(attributes, sections));
}

}  // namespace reporttest
