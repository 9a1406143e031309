// ReportDefinitionConverter: turns a definition of the older product (a
// ".rpt" file: its name, its ID and a program area laid out like the
// ReportImage) into the lines of a report definition file, completed by the
// catalog's seventeen extra attributes and, for the reports the program
// ships, their built-in values.
//
//   ReadLegacyReportFile(ReportsFolder() + "qprprt0D.rpt", LegacyReportImage);
//   WriteReportDefinition();            // lines into DefinitionText
//   SaveReportDefinition(exec, "XML", "0D");
#pragma once

#include "foundation/text/VxStrUtil.h"
#include "reports/engine/definitions/ReportImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kLegacyReportImageSize = 65570;
constexpr std::size_t kLegacyProgramArea = 34;  // after the 31-byte name and the 3-byte ID

using TLegacyReportImage = std::array<std::uint8_t, kLegacyReportImageSize>;

extern TLegacyReportImage LegacyReportImage;

// Reads a ".rpt" file whole (at most the image's size, the rest zero);
// raises naming the file when it cannot be read.
void ReadLegacyReportFile(const std::string& fileName, TLegacyReportImage& image);
// The name (at most 30 characters) and the ID (at most 2) of a legacy image.
std::string LegacyReportName(const TLegacyReportImage& image);
std::string LegacyReportID(const TLegacyReportImage& image);
// The first 64,001 bytes of the legacy program area, as a report image.
TReportImage LegacyProgramArea(const TLegacyReportImage& image);

// The name of the token at `offset` of an image: a "{" or "[" token's own
// text, otherwise the symbol table's name; and its width in bytes.
std::string ReportTokenName(const TReportImage& image, std::size_t offset);
std::size_t ReportTokenWidth(const TReportImage& image, std::size_t offset);

// Converts LegacyReportImage into lines appended to DefinitionText (made
// when absent). The program area is copied into the ReportImage, where the
// names of "{" tokens are read.
void WriteReportDefinition();
// The converter's lines of one legacy image (the ReportImage takes its
// program area, as above).
TVxLines ConvertLegacyReport(const TLegacyReportImage& image);

// The seventeen extra attributes of the catalog, in their order, with
// their defaults.
struct ExtraReportAttribute {
    const char* Name;
    const char* Default;
};
constexpr int kExtraReportAttributes = 17;
extern const std::array<ExtraReportAttribute, kExtraReportAttributes> ExtraReportAttributes;

// Inserts the seventeen attribute lines with their defaults directly
// after the NorthSouthLabels line (position 18 when the header has all its
// lines); a header without that line gets them before "  > ".
void InsertExtraReportAttributes(TVxLines& lines);
// Rewrites the attributes the built-in row of the ID sets; an ID without a
// row changes nothing.
void ApplyBuiltInReportAttributes(TVxLines& lines, const std::string& alphaReportID);

// One row of the built-in table: the categories set to "Yes" ("01,05")
// and the values of AdvanceSort .. CurrentReportID, in the attributes'
// order; null leaves the default.
struct BuiltInReportAttributes {
    const char* AlphaReportID;
    const char* Categories;
    std::array<const char*, 10> Values;
    // The row's value of extra attribute i (0..16); null when it keeps the default.
    const char* ValueOf(int i) const;
};
// The row of an ID (exact, two characters); null when it has none.
const BuiltInReportAttributes* FindBuiltInReportAttributes(const std::string& alphaReportID);
// Every row, in ID order.
const std::array<BuiltInReportAttributes, 69>& BuiltInReportAttributeRows();
