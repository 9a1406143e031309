// The engine's own fonts. The font files (bar-code, OCR, narrow and monospace
// faces) live in the font folder beside the program; they are registered for
// this process only, on a private fontconfig configuration that every Cairo
// page engine measures and draws with. Text faces fall back to metric
// compatible system fonts (Liberation Sans Narrow, OCR-A, DejaVu) when their
// file is absent; a bar-code face whose file is absent is an error, never a
// silent stand-in.
#pragma once

#include "printengine/core/LinearScaleableDouble.h"
#include "printengine/core/PrintEngineExceptions.h"

#include <string>

typedef struct _PangoFontMap PangoFontMap;

extern const char* const engineFontFiles[13];

// A bar-code face was asked for whose font file was not found in the font folder.
class VXPE_EXCEPTION EngineFontMissingException : public PrintEngineException {
public:
    explicit EngineFontMissingException(const std::string& message) : PrintEngineException(message) {}
};

struct MappedFace {
    std::string face;
    LinearScaleableDouble size;
};

// The face names of print jobs turned into the engine's faces ("Courier..."
// becomes the bold Vera monospace face, "I2of5" the I25 face at size / 2.66).
MappedFace mapFontFace(const std::string& face, const LinearScaleableDouble& size);

// Registration for the process, driven by the Cairo page engines: the first
// engine that opens its output registers, and the fonts stay for the life of
// the process (a folder not seen before adds its files). Removing is for
// tests that need a fresh registration.
void registerEngineFonts(const std::string& directory);
void removeEngineFonts(const std::string& directory);
bool engineFontsRegistered();

// The font map over the private configuration (registered fonts plus the
// system's); valid while the fonts are registered. Not owned by the caller.
PangoFontMap* engineFontMap();

// The family that prints a face the fonts do not know (neither installed
// nor an alias of an installed family), the first time that face is asked
// for; empty for a known face and for one already answered.
std::string unknownFaceStandIn(const std::string& family);

// Throws EngineFontMissingException when the face is a bar-code face whose
// file did not register; text faces always pass.
void requireEngineFace(const std::string& mappedFace);
