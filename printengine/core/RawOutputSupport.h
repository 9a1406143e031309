// The seam through which the raw printer side of the library (driver files,
// driver finders, the raw page engine) plugs into the engine object. The raw
// side installs its makers once; until it has, no driver finder exists and
// selecting a raw driver raises DriverFinderMissingException.
#pragma once

#include "printengine/core/PageEngine.h"

#include <ostream>
#include <functional>
#include <memory>
#include <string>

// Driver kinds by their mask bits.
enum DriverMask : int { DRIVER_DOT_MATRIX = 1, DRIVER_BAR_CODE = 4, DRIVER_TEXT_OUTPUT = 32 };

// The names one driver directory offers for a mask of driver kinds, in name
// order, and the driver file of each name (empty when unknown).
class DriverFinder {
public:
    virtual ~DriverFinder() = default;
    virtual bool hasNext() = 0;
    virtual std::string next() = 0;
    virtual std::string findFile(const std::string& name) = 0;
};

struct RawOutputSupport {
    std::function<std::unique_ptr<DriverFinder>(const std::string& directory, int mask)> makeFinder;
    std::function<std::unique_ptr<PageEngine>(Rectangle& rectangle, bool topBarCode, std::ostream& output,
                                              const std::string& driverFile)> makePageEngine;
};

void installRawOutputSupport(RawOutputSupport support);
const RawOutputSupport& rawOutputSupport();
