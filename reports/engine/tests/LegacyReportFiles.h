// Legacy report files for the converter and editor tests: a definition
// compiled and stored as the older product's "qprprt<ID>.rpt" (its name,
// its ID and the compiled image as the program area).
#pragma once

#include "foundation/text/VxStrUtil.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportDefinitionConverter.h"
#include "reports/engine/tests/ReportTestFiles.h"

#include <cstring>
#include <fstream>
#include <memory>

namespace reporttest {

// Writes "qprprt<ID>.rpt" into the folder; gives the compiled image.
inline TReportImage WriteLegacyReport(const VxTempFolder& folder, const std::string& id, const std::string& name,
                                      const std::string& sections)
{
    VxTempFolder scratch;
    auto image = std::make_unique<TReportImage>();
    CompileReportDefinition(WriteDefinition(scratch, id, {{"Name", EscapeXmlText(name)}}, sections), *image);
    auto legacy = std::make_unique<TLegacyReportImage>();
    (*legacy)[0] = static_cast<std::uint8_t>(name.size());
    std::memcpy(legacy->data() + 1, name.data(), name.size());
    (*legacy)[31] = 2;
    std::memcpy(legacy->data() + 32, id.data(), 2);
    std::memcpy(legacy->data() + kLegacyProgramArea, image->data(), image->size());
    std::ofstream(folder.File("qprprt" + id + ".rpt"), std::ios::binary)
        .write(reinterpret_cast<const char*>(legacy->data()), static_cast<std::streamsize>(legacy->size()));
    return *image;
}

}  // namespace reporttest
