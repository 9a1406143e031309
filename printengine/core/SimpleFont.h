// The small font description of the raw printer engines: a style code that
// names a face, an attribute, a size in points (6 to 72) and a changed flag
// that tells the engines when to send a new font command.
#pragma once

#include <string>

class SimpleFont {
public:
    SimpleFont() = default;
    virtual ~SimpleFont() = default;
    virtual int getStyle() const { return style_; }
    virtual void setStyle(int style);
    virtual int getAttribute() const { return attribute_; }
    virtual void setAttribute(int attribute);
    virtual int getSize() const { return size_; }
    virtual void setSize(int size);
    virtual void clearChanged() { changed_ = false; }
    virtual bool isChanged() const { return changed_; }
    virtual std::string faceName() const;
    virtual std::string convertText(const std::string& text) const { return text; }

private:
    int style_ = 0;
    int attribute_ = 0;
    int size_ = 12;
    bool changed_ = true;
};
