// The labels of a run that wait for their sheet, packed flat: the bytes of
// every line in one text, the line ends in one array, and per label one small
// record with the answers of the label it was made from (which lines are bar
// code lines, whether it has a bar code), its break flag and the face and
// size its widget draws with. A label passed in (a postal label with all its
// fields) is let go as soon as it is queued; a label is unpacked only when
// its sheet is laid out.
#pragma once

#include "printengine/core/Label.h"
#include "printengine/core/LinearScaleableDouble.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A label as it was queued: its lines, and the answers of the label it was
// made from.
class QueuedLabel : public Label {
public:
    // 1-based numbers of the bar code lines, 0 for none.
    struct BarcodeLines {
        uint16_t imb = 0, planet = 0, postnet = 0, i2of5 = 0;
    };
    QueuedLabel(const BarcodeLines& lines, bool hasBarcode) : barcodeLines_(lines), hasBarcode_(hasBarcode) {}

    bool hasBarcode() const override { return hasBarcode_; }
    bool isIMbLine(unsigned index) const override { return index + 1 == barcodeLines_.imb; }
    bool isI2of5Line(unsigned index) const override { return index + 1 == barcodeLines_.i2of5; }
    bool isPlanetLine(unsigned index) const override { return index + 1 == barcodeLines_.planet; }
    bool isPostnetLine(unsigned index) const override { return index + 1 == barcodeLines_.postnet; }

private:
    BarcodeLines barcodeLines_;
    bool hasBarcode_;
};

class LabelQueue {
public:
    // How a queued label's widget draws it: its own face and size, or the
    // container labels' face at the widget's own size.
    struct Style {
        bool containerFace = false;
        bool jobFontSize = false;  // else the widget's own size
        double fontPoints = 0;
    };

    void push(const Label& label, const Style& style);
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Label index, unpacked, and how its widget draws it.
    std::shared_ptr<Label> label(size_t index) const;
    const Style& style(size_t index) const { return entries_[index].style; }
    // Forgets every label; the room stays for the next sheet.
    void clear();

private:
    struct Entry {
        uint32_t firstLine;  // into lineEnds_
        uint32_t lineCount;
        QueuedLabel::BarcodeLines barcodeLines;
        bool hasBarcode;
        bool breakFlag;
        Style style;
    };
    std::string text_;
    std::vector<uint32_t> lineEnds_;  // end of each line in text_
    std::vector<Entry> entries_;
};
