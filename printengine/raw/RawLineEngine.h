// The writer of raw printer output: asks the raw print driver for the command
// text of each step (reset, page length, move, font, text, bar code, line and
// page end, a whole label) and writes its bytes to the output stream.
#pragma once

#include "printengine/core/LineEngine.h"
#include "printengine/core/PageEngine.h"
#include "printengine/core/SimpleFont.h"

#include <memory>
#include <string>
#include <vector>

class Label;
class RawPrintDriver;

class RawLineEngine : public LineEngine {
public:
    RawLineEngine() = default;
    RawLineEngine(RawPrintDriver* driver, Rectangle* rectangle) : driver_(driver), rectangle_(rectangle) {}

    virtual bool supportsFont(SimpleFont& font);
    virtual SimpleFont& getFont() { return font_; }
    virtual LinearScaleableDouble getLineHeight() const;
    virtual void printText(const std::string& text);
    virtual void endPage();
    virtual void flushLine();
    void moveTo(const Point& position) override;
    void setPageSize(const Dimension& size) override;
    virtual void printLabels(const std::vector<std::unique_ptr<Label>>& labels, ProgressCallback callback);
    virtual void setDriver(RawPrintDriver* driver, Rectangle* rectangle);
    virtual void writeReset();
    virtual void newLine();
    // A page begins: the head stands at the top left of the new page.
    virtual void startPage();
    virtual int getDriverKind() const;
    virtual int getOrigin() const;
    virtual bool getTextMode() const { return textMode_; }
    virtual void setTextMode(bool on) { textMode_ = on; }
    virtual bool prepareFont(SimpleFont& font);

private:
    void write(const std::string& command);

    RawPrintDriver* driver_ = nullptr;
    bool textMode_ = false;
    SimpleFont font_;
    Rectangle* rectangle_ = nullptr;
};
