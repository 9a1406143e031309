// The PS Form 3526 (statement of ownership): after the user confirms the
// Form 3526 dialog, the form's data document is built from the list's
// configuration alone, archived in TBL_POSTAL_REP_ARCHIVE (replacing the
// row of the same filing date and report type) and made the run's archive
// row, from which the report prints.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <cstdint>
#include <functional>
#include <string>

// The Form 3526 dialog of the USPS documentation side: true when the user
// confirmed it. Unset in a build without that dialog.
extern std::function<bool()> ExecuteForm3526Dialog;

void BuildForm3526Document(std::uint8_t& result);

// The document lines, from the configuration (no dialog, nothing stored).
TVxLines Form3526DocumentLines();
// An address datum: name, the two lines, the city line, "~~~~" between them.
std::string Form3526Address(const std::string& name, const std::string& line1, const std::string& line2,
                            const std::string& cityLine);
