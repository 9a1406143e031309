// ReportDefinitionVerifier: compares a compiled definition file with the
// older product's definition of the same report, part by part, and names
// every difference ("Report Name error", "Sort error  ", ...). The editor's
// Verify writes the list as "qprprt<ID>.err" beside the definition.
//
// Both images are read in this program's layout: the sort fields and their
// marker at 2450..2466 (the gap byte 2454 not compared), the Select_sect
// marker at 2467 and the definition's select items from 2893, in the legacy
// program area as in the ReportImage.
#pragma once

#include "foundation/text/VxStrUtil.h"
#include "reports/engine/definitions/ReportImage.h"

#include <string>

// The differences of `compiled` from `legacy` (a legacy program area); empty
// when they agree.
TVxLines VerifyReportDefinition(const TReportImage& compiled, const TReportImage& legacy);

// Verify of one report of the reports folder: compiles "qprprt<ID>.xml"
// into the ReportImage, compares it with "qprprt<ID>.rpt" (when present) and
// writes the differences to "qprprt<ID>.err", replacing it; nothing is
// written when they agree. Gives the differences. A definition that cannot
// be read raises with the parser's error and writes nothing.
TVxLines VerifyReportFile(const std::string& reportsFolder, const std::string& alphaReportID);
