// Construction of the label kinds and the barcode test of address labels.
#include "printengine/core/Label.h"

// Fills labels line by line in a fixed order, so that a line's index tells its role. Address
// labels also record which lines hold barcode digits.
Label::Label(unsigned count, const char* const* lines)
{
    reserveLines(count);
    for (unsigned i = 0; i < count; ++i)
        addLine(lines[i]);
}

AddressLabel::AddressLabel(const std::string lines[10], bool breakFlag)
{
    reserveLines(10);
    addLine(lines[0]);
    // Marking stores the current line count as a 1-based number, so it must directly follow the
    // addLine it refers to.
    if (!lines[0].empty())
        markPlanetLine();
    for (int i = 1; i < 9; ++i)
        addLine(lines[i]);
    if (!lines[8].empty())
        markPostnetLine();
    addLine(lines[9]);
    markIMbLine();
    setBreak(breakFlag);
}

bool AddressLabel::hasBarcode() const
{
    // A marked Intelligent Mail line decides alone, needing 20 tracking plus 11 routing digits;
    // the POSTNET line counts only without one.
    if (imbLine_ != 0)
        return getLine(imbLine_ - 1).size() == 31;
    if (postnetLine_ != 0)
        return getLine(postnetLine_ - 1).size() == 11;
    return false;
}

SackLabel::SackLabel(const std::string lines[6], bool breakFlag)
{
    reserveLines(6);
    for (int i = 0; i < 6; ++i)
        addLine(lines[i]);
    setBreak(breakFlag);
}

TrayLabel::TrayLabel(const std::string lines[6], bool zebraStripe, bool breakFlag)
{
    reserveLines(7);
    for (int i = 0; i < 6; ++i)
        addLine(lines[i]);
    addLine(zebraStripe ? "1" : "0");
    setBreak(breakFlag);
}
