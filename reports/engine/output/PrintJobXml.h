// PrintJobXml: the report engine's part of a print job. The opening
// element and settings of a report or label run, every printed line as a
// line, text label, postal label, or sack or tray label, each entry of the
// list one whole tag. Attribute values pass EscapeXmlText, then
// EscapeXmlAttribute; element text goes into CDATA sections, a "]]>" inside
// split across two of them so the text stays whole.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <string>

// The output kind of the current catalog entry (0 when none).
int ReportOutputKind();
void WriteReportSettingsXml(TVxLines& lines);
bool WriteLabelXml();
void WriteSackTrayLabelXml(TVxLines& lines, const std::string& line);

// "<![CDATA[" text "]]>", a "]]>" in the text split across two sections.
std::string CDataSection(const std::string& text);
// EscapeXmlAttribute of EscapeXmlText.
std::string XmlAttributeValue(const std::string& text);
// The "%8.4f" of the label geometry.
std::string InchesText(double inches);
// The printjob line a runner starts its job with.
std::string PrintJobStartLine();
// `<name date="..." list="..." report="..." site="...">`, the opening
// tag of a printjob, report or form element of the run.
std::string OpeningElementLine(const std::string& name);
