// The one driver object through which the raw engines talk to a printer
// driven by command bytes. Loaded from a driver file, it learns the printer's
// kind from the file's extension, makes that kind's driver and forwards every
// request to it; each answer is command text in the escape notation, or a
// fact about the printer. It never writes anything itself.
#pragma once

#include "printengine/core/LinearScaleableDouble.h"
#include "printengine/core/PageGeometry.h"

#include "printengine/raw/RawBarCodeDriver.h"
#include "printengine/raw/RawDotMatrixDriver.h"
#include "printengine/raw/RawTextOutputDriver.h"

#include <memory>
#include <string>

class Label;
class SimpleFont;

class RawPrintDriver {
public:
    RawPrintDriver(const std::string& fileName, int kind);
    virtual ~RawPrintDriver();
    RawPrintDriver(const RawPrintDriver&) = delete;
    RawPrintDriver& operator=(const RawPrintDriver&) = delete;

    static std::unique_ptr<RawPrintDriver> load(const std::string& fileName);

    std::string getReset();
    std::string selectFont(SimpleFont& font);
    bool supportsFont(SimpleFont& font);
    int getSelectedSize() const;
    LinearScaleableDouble getLineHeight() const;
    std::string printText(const std::string& text);
    std::string moveTo(const Point& from, const Point& to);
    std::string setPageSize(const Dimension& size);
    std::string getLineEnd();
    std::string getPageEnd();
    bool supportsI2of5() const;
    bool supportsUsps4cb() const;
    bool supportsIMb() const;
    bool supportsPlanet() const;
    bool supportsPostnet() const;
    std::string startI2of5(const std::string& data);
    std::string startIMb(const std::string& data);
    std::string startPlanet(const std::string& data);
    std::string startPostnet(const std::string& data);
    std::string getCheckDigit() const;
    std::string getBarcodeEnd() const;
    bool printsUsps4cbText() const;
    std::string printLabel(const Label& label);
    int getOrigin() const;
    const std::string& getFileName() const { return fileName_; }
    int getKind() const { return kind_; }
    // A new page begins: the head stands at its top left.
    void startPage();

private:
    // A yes/no question put to the kind driver; false without one.
    template <typename Question>
    bool ask(Question question) const
    {
        if (dotMatrix_)
            return question(*dotMatrix_);
        if (barCode_)
            return question(*barCode_);
        return textOutput_ ? question(*textOutput_) : false;
    }

    std::unique_ptr<RawBarCodeDriver> barCode_;
    std::unique_ptr<RawDotMatrixDriver> dotMatrix_;
    std::unique_ptr<RawTextOutputDriver> textOutput_;
    std::string fileName_;
    int kind_ = 0;
};
