// Windows-style text metrics from a FreeType face.
#include "printengine/core/TextMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

TextMetric textMetricOf(FT_Face face, int emDots)
{
    TextMetric m;
    if (!face || face->units_per_EM == 0)
        return m;
    double ascentUnits = face->ascender;
    double descentUnits = -face->descender;
    // Windows takes the cell from the OS/2 table's Windows ascent and descent.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        }
    }
    const double scale = static_cast<double>(emDots) / face->units_per_EM;
    m.ascent = static_cast<int>(std::lround(ascentUnits * scale));
    m.descent = static_cast<int>(std::lround(descentUnits * scale));
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height - emDots;
    return m;
}
