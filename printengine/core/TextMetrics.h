// The one definition of font metrics that layout depends on, in the terms the
// system was designed with (the Windows TEXTMETRIC of a font made for a
// character height): the cell height is the OS/2 Windows ascent plus descent
// scaled to the em, the internal leading is the cell height above the em, and
// the line height of a font is cell height plus internal leading.
#pragma once

typedef struct FT_FaceRec_* FT_Face;

struct TextMetric {
    int height = 0;           // tmHeight: ascent + descent, in dots
    int ascent = 0;           // tmAscent
    int descent = 0;          // tmDescent
    int internalLeading = 0;  // tmInternalLeading: height - em
};

// Metrics of a face whose em is emDots device dots.
TextMetric textMetricOf(FT_Face face, int emDots);

// The line height of a font in dots: tmHeight + tmInternalLeading.
inline int lineHeightDots(const TextMetric& m) { return m.height + m.internalLeading; }
