// Style codes, size limits and the changed flag of SimpleFont.
#include "printengine/core/SimpleFont.h"

namespace {
const char* const styleFaces[] = {"Courier", "Mono", "Postnet", "Planet", "I2of5", "IMb", "usps4cb"};
}

void SimpleFont::setStyle(int style)
{
    // The bar-code styles (2 to 6) always need their font command again.
    if (style != style_ || (style >= 2 && style <= 6))
        changed_ = true;
    style_ = style;
}

void SimpleFont::setAttribute(int attribute)
{
    if (attribute != attribute_)
        changed_ = true;
    attribute_ = attribute;
}

void SimpleFont::setSize(int size)
{
    if (size < 6)
        size = 6;
    if (size > 72)
        size = 72;
    if (size != size_)
        changed_ = true;
    size_ = size;
}

std::string SimpleFont::faceName() const
{
    if (style_ >= 0 && style_ <= 6)
        return styleFaces[style_];
    return "Courier";
}
