// A page layout driver: the page and label geometry of a label stock (".lpi")
// or a report form (".rpi") read from a driver file, applied to an engine in
// place of a job's own settings. Each section's values reach the engine only
// when the file set at least one key of that section.
#pragma once

#include "printengine/core/LabelEngine.h"
#include "printengine/core/LinearScaleableDouble.h"
#include "printengine/jobs/RawDriverFile.h"

#include <string>

class PrintEngine;

class PageLayoutDriver : public RawDriverFile {
public:
    explicit PageLayoutDriver(const std::string& fileName);

    // Hands every section the file set to the engine's setters, ignoring
    // their result codes; nothing for a null engine.
    void applyTo(PrintEngine* engine) const;
    LabelOrder printOrder() const;

    // A length or size: a number as strtod reads it, or "left/right" read the
    // same way on both sides (0 when right is 0).
    static double readFraction(const std::string& text);

private:
    void store(const std::string& section, const std::string& key, const std::string& value);

    struct Pair {
        LinearScaleableDouble height{1.0, UNIT_IN}, width{1.0, UNIT_IN};
        bool set = false;
    };
    struct Edges {
        LinearScaleableDouble top{1.0, UNIT_IN}, bottom{1.0, UNIT_IN}, left{1.0, UNIT_IN}, right{1.0, UNIT_IN};
        bool set = false;
    };

    Pair pageSize_, labelSize_, labelSpacing_;
    Edges pageMargins_, labelMargins_;
    int columnCount_ = 1;
    LinearScaleableDouble columnGutter_{1.0, UNIT_IN};
    bool columnsSet_ = false;
    int duplicateCount_ = 1;
    bool duplicateSet_ = false;
    int fixedCharacters_ = 1, fixedRows_ = 1;
    bool fixedSet_ = false;
    std::string fontFace_ = "Courier";
    LinearScaleableDouble fontSize_{12.0, UNIT_PT};
    bool fontSet_ = false;
    std::string direction_ = "east";
    bool span_ = false;
    bool printSet_ = false;
};
