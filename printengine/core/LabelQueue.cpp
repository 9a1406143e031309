// Packing labels into the queue and unpacking them for their sheet.
#include "printengine/core/LabelQueue.h"

namespace {
// The 1-based number of the first line the test answers true for, 0 for none.
template <class Test> uint16_t firstLineWhere(const Label& label, Test test)
{
    for (unsigned i = 0; i < label.lineCount(); ++i)
        if ((label.*test)(i))
            return static_cast<uint16_t>(i + 1);
    return 0;
}
}  // namespace

// Flattens the label by appending its lines to text_ and their end offsets to lineEnds_. Nothing
// refers to the label afterwards.
void LabelQueue::push(const Label& label, const Style& style)
{
    Entry entry;
    // Taken before the loop below adds this label's own ends: if the queue holds one label of
    // three lines, the next one gets firstLine 3.
    entry.firstLine = static_cast<uint32_t>(lineEnds_.size());
    entry.lineCount = label.lineCount();
    entry.barcodeLines.imb = firstLineWhere(label, &Label::isIMbLine);
    entry.barcodeLines.planet = firstLineWhere(label, &Label::isPlanetLine);
    entry.barcodeLines.postnet = firstLineWhere(label, &Label::isPostnetLine);
    entry.barcodeLines.i2of5 = firstLineWhere(label, &Label::isI2of5Line);
    entry.hasBarcode = label.hasBarcode();
    entry.breakFlag = label.isBreak();
    entry.style = style;
    for (unsigned i = 0; i < label.lineCount(); ++i) {
        text_ += label.getLine(i);
        // An empty line repeats the previous end, so it still counts as a line and the bar code
        // line numbers stay right.
        lineEnds_.push_back(static_cast<uint32_t>(text_.size()));
    }
    entries_.push_back(entry);
}

std::shared_ptr<Label> LabelQueue::label(size_t index) const
{
    const Entry& entry = entries_[index];
    auto label = std::make_shared<QueuedLabel>(entry.barcodeLines, entry.hasBarcode);
    label->reserveLines(entry.lineCount);
    // A label's text starts where the line before it ends. With "AB" and "C" in one label and
    // "DEF" in the next, lineEnds_ is 2, 3, 6; the second label has firstLine 2, so it starts at 3
    // and ends at 6.
    size_t start = entry.firstLine == 0 ? 0 : lineEnds_[entry.firstLine - 1];
    for (uint32_t i = 0; i < entry.lineCount; ++i) {
        const size_t end = lineEnds_[entry.firstLine + i];
        label->addLine(std::string_view(text_).substr(start, end - start));
        start = end;
    }
    label->setBreak(entry.breakFlag);
    return label;
}

void LabelQueue::clear()
{
    text_.clear();
    lineEnds_.clear();
    entries_.clear();
}
