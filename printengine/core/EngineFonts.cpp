// Registration of the engine font files on a private fontconfig
// configuration, and the face mapping of print-job face names.
#include "printengine/core/EngineFonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

const char* const engineFontFiles[13] = {
    "IDAutomationC128L.ttf",   "IDAutomationC128S.ttf", "IDAutomationFIM.ttf",  "IDAutomationI25L.ttf",
    "IDAutomationOCRa.ttf",    "IDAutomationPLANET.ttf", "IDAutomationPLANETn.ttf", "IDAutomationPOSTNET.ttf",
    "IDAutomationPOSTNETn.ttf", "swznrwn.ttf",           "usps4cb.ttf",          "VeraMono.ttf",
    "VeraMoBd.ttf",
};

namespace {
// Bar-code faces: the family each file declares is its file name without ".ttf".
const char* const barcodeFaces[] = {
    "IDAutomationC128L", "IDAutomationC128S", "IDAutomationFIM",     "IDAutomationI25L",    "IDAutomationPLANET",
    "IDAutomationPLANETn", "IDAutomationPOSTNET", "IDAutomationPOSTNETn", "usps4cb",
};

// Text faces of the engine whose files may be absent: each falls back to a
// system family with the same advance widths.
const char* const fallbackRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Bitstream Vera Sans Mono</family><accept><family>DejaVu Sans Mono</family></accept></alias>
  <alias binding="same"><family>SwitzerlandNarrow</family><accept><family>Liberation Sans Narrow</family><family>DejaVu Sans Condensed</family></accept></alias>
  <alias binding="same"><family>IDAutomationOCRa</family><accept><family>OCRA</family><family>DejaVu Sans Mono</family></accept></alias>
</fontconfig>
)";

struct Registration {
    bool registered = false;
    std::string directory;                // the first folder registered
    std::set<std::string> directories;    // every folder registered
    std::map<std::string, bool> barcodeFileFound;  // face -> file registered
    FcConfig* config = nullptr;
    PangoFontMap* fontMap = nullptr;
    std::set<std::string> warnedFaces;    // unknown faces already named
};

Registration& registration()
{
    static Registration r;
    return r;
}

bool isBarcodeFace(const std::string& face)
{
    for (const char* f : barcodeFaces)
        if (face == f)
            return true;
    return false;
}
}  // namespace

MappedFace mapFontFace(const std::string& face, const LinearScaleableDouble& size)
{
    if (face.compare(0, 7, "Courier") == 0 && face.size() >= 7)
        return {"Bitstream Vera Sans Mono Bold", size};
    if (face == "Mono")
        return {"Bitstream Vera Sans Mono", size};
    if (face == "I2of5") {
        LinearScaleableDouble divided = size;
        divided.dividePlain(2.66);
        return {"IDAutomationI25L", divided};
    }
    if (face == "Planet")
        return {"IDAutomationPLANET", size};
    if (face == "Postnet")
        return {"IDAutomationPOSTNET", size};
    return {face, size};
}

bool engineFontsRegistered() { return registration().registered; }

namespace {
void addFontFolder(Registration& r, const std::string& directory)
{
    for (const char* file : engineFontFiles) {
        const std::string path = directory + file;
        const bool added = std::filesystem::is_regular_file(path) &&
                           FcConfigAppFontAddFile(r.config, reinterpret_cast<const FcChar8*>(path.c_str()));
        std::string face(file, std::strlen(file) - 4);
        if (isBarcodeFace(face))
            r.barcodeFileFound[face] = r.barcodeFileFound[face] || added;
    }
    r.directories.insert(directory);
}
}  // namespace

void registerEngineFonts(const std::string& directory)
{
    // Once per process: every later page engine draws with the same
    // configuration, and a job costs no font loading. A second font folder
    // adds its files to the same configuration.
    Registration& r = registration();
    if (r.registered) {
        if (r.directories.count(directory) == 0) {
            addFontFolder(r, directory);
            pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(r.fontMap));
        }
        return;
    }
    FcInit();
    r.config = FcInitLoadConfigAndFonts();
    FcConfigParseAndLoadFromMemory(r.config, reinterpret_cast<const FcChar8*>(fallbackRules), FcTrue);
    r.barcodeFileFound.clear();
    addFontFolder(r, directory);
    r.fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(r.fontMap), r.config);
    r.directory = directory;
    r.registered = true;
}

void removeEngineFonts(const std::string&)
{
    Registration& r = registration();
    if (r.fontMap)
        g_object_unref(r.fontMap);
    if (r.config)
        FcConfigDestroy(r.config);
    r.fontMap = nullptr;
    r.config = nullptr;
    r.barcodeFileFound.clear();
    r.directories.clear();
    r.warnedFaces.clear();
    r.registered = false;
}

PangoFontMap* engineFontMap() { return registration().fontMap; }

namespace {
// The family that answers a family name, as Pango will find it.
std::string matchedFamily(FcConfig* config, const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* name = nullptr;
    std::string matched;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        matched = reinterpret_cast<const char*>(name);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return matched;
}

bool isInstalledFamily(FcConfig* config, const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    const bool installed = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return installed;
}
}  // namespace

std::string unknownFaceStandIn(const std::string& family)
{
    static std::mutex warning;
    const std::lock_guard<std::mutex> hold(warning);
    Registration& r = registration();
    if (!r.config || family.empty() || r.warnedFaces.count(family) != 0)
        return {};
    // A face is unknown when no font has its name and it falls to the
    // system's default face, as any made-up name does; an alias with a
    // stand-in of the same widths (Arial, Liberation Sans) is known.
    const std::string matched = matchedFamily(r.config, family);
    if (matched.empty() || isInstalledFamily(r.config, family) || matched != matchedFamily(r.config, "sans-serif"))
        return {};
    r.warnedFaces.insert(family);
    return matched;
}

void requireEngineFace(const std::string& mappedFace)
{
    const Registration& r = registration();
    auto it = r.barcodeFileFound.find(mappedFace);
    if (it != r.barcodeFileFound.end() && !it->second)
        throw EngineFontMissingException("The font file \"" + r.directory + mappedFace +
                                         ".ttf\" of the bar-code face \"" + mappedFace + "\" is missing.");
}
