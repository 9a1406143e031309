// Label records of a text-output driver from its *.toi driver file.
#include "printengine/raw/RawTextOutputDriver.h"

#include "printengine/core/BarcodeFontText.h"
#include "printengine/core/IntelligentMailBarcode.h"
#include "printengine/core/Label.h"
#include "printengine/core/SimpleFont.h"

#include <cstdlib>

namespace {
// Shared by every text-output driver: the label being written.
struct CurrentLabel {
    int number = 0;
    bool isBreak = false;
    // Selected for each label line that is no bar code; the constructor gives it style 0.
    SimpleFont plainFont;
};

// Made on the first call and kept until the process ends, so every caller works on the same
// object.
CurrentLabel& currentLabel()
{
    static CurrentLabel label;
    return label;
}

// Reads the leading digits: "12abc" gives 12, while "abc" and "-3" give 0. Zero stands for no
// count, which switches off padding and limits for fields and fitting for text.
int countValue(const std::string& value)
{
    const long count = std::strtol(value.c_str(), nullptr, 10);
    return count > 0 ? static_cast<int>(count) : 0;
}

// Before each placeholder search, a template starting with the letter alone
// gets the comma put in front.
void leadComma(std::string& text, char letter)
{
    if (!text.empty() && text[0] == letter)
        text.insert(0, ",");
}

// Brings a ZIP code into the form a template asks for. Form 0 cuts "12345-6789" to "12345"; form 4
// turns "123456789" into "12345-6789"; form 6 does the same with 12 characters; form C appends the
// check digit of the unchanged text. Shorter codes are filled with spaces, and any other form
// leaves the text alone.
std::string zipForm(const std::string& text, char form)
{
    std::string zip = text;
    const auto fitTo = [&zip](size_t length) {
        if (zip.size() > length)
            zip.resize(length);
        zip.resize(length, ' ');
    };
    switch (form) {
    case '0':
        fitTo(5);
        break;
    case '4':
    case '6':
        // A code of five digits or fewer gets no dash, and one that already has its dash in sixth
        // place gets no second.
        if (zip.size() > 5 && zip[5] != '-')
            zip.insert(5, "-");
        fitTo(form == '4' ? 10 : 12);
        break;
    case 'C':
        zip += postnetCheckDigit(text);
        break;
    default:
        break;
    }
    return zip;
}
}  // namespace

RawTextOutputDriver::RawTextOutputDriver(const std::string& fileName)
{
    // The label state is shared, so making a driver clears it for the others too. Until printLabel
    // sets a number, ",L9" yields nine zeros.
    currentLabel().number = 0;
    currentLabel().isBreak = false;
    currentLabel().plainFont.setStyle(0);
    readFile(fileName);
}

void RawTextOutputDriver::readFile(const std::string& fileName)
{
    readDriverEntries(fileName, [this](const std::string& section, const std::string& key, const std::string& value) {
        storeLine(section, key, value);
    });
}

void RawTextOutputDriver::storeLine(const std::string& section, const std::string& key, const std::string& value)
{
    std::string quoted;
    // Counts and the pad code must stand without quotes, templates and line texts within them. An
    // entry in the wrong form is passed over and the earlier value or default stays.
    const bool isQuoted = firstQuoted(value, quoted);
    if (section == "[Fonts]") {
        storeFontEntry(fonts_, key, value);
    } else if (section == "[Label]") {
        if (key == "Count" && !isQuoted)
            labelFieldCount_ = countValue(value);
        else if (key != "Count" && isQuoted)
            labelTemplates_[key] = quoted;
    } else if (section == "[Line]") {
        if (key == "Count" && !isQuoted)
            fieldWidth_ = countValue(value);
        else if (key == "Pad" && !isQuoted)
            pad_ = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
        else if (key == "Start" && isQuoted)
            lineStart_ = quoted;
        else if (key == "End" && isQuoted)
            lineEnd_ = quoted;
    }
}

std::string RawTextOutputDriver::templateOf(const std::string& name) const
{
    // Other keys of the [Label] section are stored as well, but a name outside this list gives an
    // empty template.
    static const char* const known[] = {"Start", "End", "Fixed", "I2of5", "IMb", "usps4cb", "Planet", "Postnet"};
    for (const char* k : known) {
        if (name == k) {
            const auto found = labelTemplates_.find(name);
            return found == labelTemplates_.end() ? std::string() : found->second;
        }
    }
    return std::string();
}

char RawTextOutputDriver::padCharacter() const
{
    // Only a character code 1 to 255 pads; 0 (or anything outside) is a space.
    const int code = pad_ & 0xFF;
    return code == 0 || pad_ < 0 || pad_ > 255 ? ' ' : static_cast<char>(code);
}

std::string RawTextOutputDriver::labelStartCommand()
{
    // Has to run before the first field of each record: with the old count still standing,
    // textCommand would take the new record for full and drop its fields.
    fieldCounter_ = 0;
    return enclose(templateOf("Start"));
}

std::string RawTextOutputDriver::labelEndCommand()
{
    // The empty fields must come before the end text, and building them advances the field
    // counter.
    const std::string padding = padFields(labelFieldCount_);
    return padding + enclose(templateOf("End"));
}

// Sends nothing by itself: the font's command enters each later field through the ",f"
// placeholder. The kind "n/a" makes textCommand use the "Fixed" template.
std::string RawTextOutputDriver::selectFont(const SimpleFont& font)
{
    currentFont_ = findFontEntry(fonts_, font.faceName());
    currentSize_ = font.getSize();
    fieldKind_ = "n/a";
    return std::string();
}

bool RawTextOutputDriver::fontSupported(SimpleFont& font) const
{
    int size = font.getSize();
    // When the size doesn't fit, the font is handed back with the size that fitListedSize left in
    // the variable, so the caller's font may change.
    if (fitListedSize(findFontEntry(fonts_, font.faceName()).sizeText, size))
        return true;
    font.setSize(size);
    return false;
}

std::string RawTextOutputDriver::selectBarCode(const std::string& kind)
{
    fieldKind_ = kind;
    currentFont_ = findFontEntry(fonts_, kind);
    // Takes the number at the start of the entry's size text, or 0 if there is none.
    currentSize_ = static_cast<int>(std::strtol(currentFont_.sizeText.c_str(), nullptr, 10));
    return std::string();
}

// Builds the next field of the record from the kind and font selected last, so a select call has
// to come first. A font missing from the file leaves the template empty, but the field still
// counts.
std::string RawTextOutputDriver::textCommand(const std::string& text)
{
    std::string pattern;
    if (currentFont_.present) {
        const bool barCode = fieldKind_ == "I2of5" || fieldKind_ == "Planet" || fieldKind_ == "IMb" ||
                             fieldKind_ == "usps4cb" || fieldKind_ == "Postnet";
        pattern = templateOf(barCode ? fieldKind_ : "Fixed");
    }
    std::string padding;
    // These three codes belong in the last field, so the gap before it is filled first. With a
    // count of 6 and two fields written, three empty fields precede the bar code, which becomes
    // the sixth.
    if (fieldKind_ == "Postnet" || fieldKind_ == "IMb" || fieldKind_ == "usps4cb")
        padding = padFields(labelFieldCount_ - 1);
    // A record never holds more fields than its count.
    if (labelFieldCount_ != 0 && fieldCounter_ >= labelFieldCount_)
        return padding;

    std::string field = fillTemplate(pattern, currentFont_, text);
    // The "><" ends one command group and begins the next, so start text, field and end text stay
    // separate groups once the whole is enclosed.
    if (!lineStart_.empty())
        field = lineStart_ + "><" + field;
    if (!lineEnd_.empty())
        field = field + "><" + lineEnd_;
    ++fieldCounter_;
    return padding + enclose(field);
}

// Writes empty fields through textCommand until the counter reaches the given number. The kind
// becomes "n/a" meanwhile, because a kind such as "Postnet" would make textCommand call back here
// without end; kind and font are restored afterwards.
std::string RawTextOutputDriver::padFields(int count)
{
    if (labelFieldCount_ == 0)
        return std::string();
    const std::string kind = fieldKind_;
    const BarCodeFontEntry entry = currentFont_;
    fieldKind_ = "n/a";
    currentFont_ = findFontEntry(fonts_, "Courier");
    std::string fields;
    // Ends because callers pass the field count or one less: below that limit each textCommand
    // adds exactly one field.
    while (fieldCounter_ < count)
        fields += textCommand(std::string());
    fieldKind_ = kind;
    currentFont_ = entry;
    return fields;
}

// With a width of 5, "ABCDEFG" becomes "ABCDE" and "AB" gets three pad characters; a width of 0
// leaves the text as it is.
std::string RawTextOutputDriver::fitText(const std::string& text) const
{
    if (fieldWidth_ == 0)
        return text;
    const size_t width = static_cast<size_t>(fieldWidth_);
    if (text.size() > width)
        return text.substr(0, width);
    std::string fitted = text;
    fitted.resize(width, padCharacter());
    return fitted;
}

std::string RawTextOutputDriver::fillTemplate(const std::string& pattern, const BarCodeFontEntry& entry,
                                              const std::string& text) const
{
    // Replaces the first match of each placeholder, which must follow a comma. The order matters
    // for ",T" and ",Z": once the text has gone in at ",T", the ZIP placeholder is left as it
    // stands.
    std::string result = pattern;
    leadComma(result, 'f');
    size_t at = result.find(",f");
    if (at != std::string::npos)
        result.replace(at + 1, 1, entry.command);

    leadComma(result, 'T');
    at = result.find(",T");
    const bool hasText = at != std::string::npos;
    if (hasText)
        result.replace(at + 1, 1, dataItems(fitText(text)));

    leadComma(result, 'Z');
    at = result.find(",Z");
    if (!hasText && at != std::string::npos) {
        if (at + 2 >= result.size()) {
            result.replace(at + 1, 1, dataItems(fitText(text)));
        } else {
            // The form is the second character after the Z: in ",Zx4" it is 4, and the three
            // characters "Zx4" give way to the code. If just one character follows, there is no
            // form and two are replaced.
            const char form = at + 3 < result.size() ? result[at + 3] : '\0';
            const size_t length = at + 3 < result.size() ? 3 : 2;
            result.replace(at + 1, length, dataItems(fitText(zipForm(text, form))));
        }
    }

    leadComma(result, 'P');
    at = result.find(",P7");
    if (at != std::string::npos)
        result.replace(at + 1, 2, dataItems(currentLabel().isBreak ? "0000001" : "0000000"));

    leadComma(result, 'L');
    at = result.find(",L9");
    if (at != std::string::npos) {
        std::string number = std::to_string(currentLabel().number);
        // Label 42 becomes 000000042; a number of more than nine digits is kept whole.
        if (number.size() < 9)
            number.insert(0, 9 - number.size(), '0');
        result.replace(at + 1, 2, dataItems(number));
    }
    return result;
}

std::string RawTextOutputDriver::printLabel(const Label& label)
{
    std::string record = labelStartCommand();
    // Number and break flag must be set before the first field is built, since fillTemplate reads
    // them from the shared state.
    currentLabel().number = label.getNumber();
    currentLabel().isBreak = label.isBreak();
    for (unsigned i = 0; i < label.lineCount(); ++i) {
        const std::string& line = label.getLine(i);
        // An empty line takes up no field, so later lines move forward and labelEndCommand makes
        // up the count at the end.
        if (line.empty())
            continue;
        // The kind is chosen before its field is built.
        if (label.isPostnetLine(i)) {
            record += postnetCommand(line);
            record += textCommand(line);
        } else if (label.isPlanetLine(i)) {
            record += planetCommand(line);
            record += textCommand(line);
        } else if (label.isI2of5Line(i)) {
            record += i2of5Command(line);
            record += textCommand(line);
        } else if (label.isIMbLine(i)) {
            // With a "usps4cb" font the digits are first encoded as bar letters; with just an
            // "IMb" font they go out as they are. fourStateCommand chooses its kind by the same
            // test, so data and template match.
            const std::string data = hasFont("usps4cb") ? encodeIntelligentMail(line) : line;
            record += fourStateCommand(data);
            record += textCommand(data);
        } else {
            // Also clears the kind left by an earlier bar-code line, whose template would
            // otherwise be used for this text.
            record += selectFont(currentLabel().plainFont);
            record += textCommand(line);
        }
    }
    return record + labelEndCommand();
}
