// The definition image, its companion state and the answer conversions
// (see ReportImage.h).
#include "reports/engine/definitions/ReportImage.h"

#include "base/VxException.h"
#include "foundation/system/VxFileUtil.h"
#include "reports/engine/values/DateAnswers.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "reports/engine/values/ReportText.h"

#include <algorithm>
#include <cstring>

// Holds the process-wide report definition and converts between its raw bytes and the text or
// numbers that callers use. Short texts and codes pass through matching write and read functions,
// and the answer conversions build on these. StoreDefaultAnswer and DefaultAnswerText both choose
// the slot's format from the type byte in the same image, so a question's type must be in place
// before its answer is stored or read.
TReportImage ReportImage {};
bool NorthSouthLabelsFlag = false;
bool UserSelectAllowedFlag = false;
TSystemPrintSettings SystemPrintSettings;
std::unique_ptr<TVxLines> DefinitionText;

namespace {

constexpr const char* kAnswerTypeNames[] = {"None", "String", "Date", "Dollars",
                                            "Phone", "Numeric", "YesNo", "RadioButton"};

}  // namespace

// Text beyond the capacity is cut without an error: 50 characters with capacity 40 store the
// length byte 40 and 40 characters, and give offset + 41.
std::size_t WriteShortText(TReportImage& image, std::size_t offset, const std::string& text, std::size_t capacity)
{
    const std::size_t length = std::min({text.size(), capacity, std::size_t {255}});
    // Checks the last byte to be written, so a text that would run past the image raises before
    // anything changes.
    image.at(offset + length);  // the whole text must fit
    image[offset] = static_cast<std::uint8_t>(length);
    std::memcpy(image.data() + offset + 1, text.data(), length);
    return offset + 1 + length;
}

std::string ReadShortText(const TReportImage& image, std::size_t offset)
{
    // The length byte is limited to what is left of the image: at offset 63990 at most 10
    // characters are read, whatever the byte says.
    const std::size_t length = std::min<std::size_t>(image[offset], kReportImageSize - offset - 1);
    return std::string(reinterpret_cast<const char*>(image.data() + offset + 1), length);
}

void WriteCode(TReportImage& image, std::size_t offset, std::uint16_t code)
{
    image.at(offset + 1);
    // The low byte goes first: code 0x0102 is stored as 02 01.
    image[offset] = static_cast<std::uint8_t>(code & 0xFF);
    image[offset + 1] = static_cast<std::uint8_t>(code >> 8);
}

std::uint16_t ReadCode(const TReportImage& image, std::size_t offset)
{
    return static_cast<std::uint16_t>(image[offset] | (image[offset + 1] << 8));
}

void WriteUserSelectItems(TReportImage& image, const std::string& items)
{
    using namespace ReportImageOffsets;
    if (items.size() > UserSelectSize)
        throw EVxException("The user's select items take " + std::to_string(items.size()) +
                           " bytes; at most " + std::to_string(UserSelectSize) + " fit");
    // Clears the whole area first, so a shorter list leaves no bytes of the previous one behind
    // it.
    std::fill_n(image.data() + UserSelect, UserSelectSize, 0);
    std::memcpy(image.data() + UserSelect, items.data(), items.size());
}

std::string AnswerTypeName(int answerType)
{
    return answerType >= 0 && answerType <= 7 ? kAnswerTypeNames[answerType] : "None";
}

int AnswerTypeOfName(const std::string& name)
{
    // Starts at 1 because "None" and an unknown name both give 0.
    for (int type = 1; type <= 7; ++type)
        if (name == kAnswerTypeNames[type])
            return type;
    return 0;
}

// Each text is converted before its slot is touched, so a refused answer leaves the old one in
// place. Slots lie 41 bytes apart, which is a length byte and 40 characters; the other types fill
// only the first bytes.
void StoreDefaultAnswer(TReportImage& image, int n, const std::string& text)
{
    using namespace ReportImageOffsets;
    std::uint8_t* slot = image.data() + AnswerSlot(n);
    switch (image[AnswerType(n)]) {
    case atString:
        WriteShortText(image, AnswerSlot(n), text, 40);
        break;
    case atDate: {
        const TPackedDate date = PackedDateAnswer(TrimBlanks(ReadShortText(image, QuestionString(n))), text);
        std::memcpy(slot, &date, sizeof date);
        break;
    }
    case atDollars: {
        const double value = text.empty() ? 0.0 : StrictStrToFloat(text);
        std::memcpy(slot, &value, sizeof value);
        break;
    }
    case atPhone: {
        // Only the separators are dropped, so "(555) 123-4567" is stored as the number 5551234567.
        // Any other character reaches the number conversion and raises there.
        std::string digits;
        for (char ch : text)
            if (ch != '-' && ch != '(' && ch != ')' && ch != ' ')
                digits += ch;
        StoreReal6(slot, digits.empty() ? 0.0L : StrictStrToFloat(digits));
        break;
    }
    case atNumeric:
        StoreReal6(slot, text.empty() ? 0.0L : StrictStrToFloat(text));
        break;
    case atYesNo:
    case atRadioButton: {
        const std::string upper = Upper(text);
        // Any text but YES or TRUE, in either letter case, counts as No, an empty one included.
        slot[0] = (upper == "YES" || upper == "TRUE") ? 1 : 0;
        break;
    }
    default:
        break;
    }
}

std::string DefaultAnswerText(const TReportImage& image, int n)
{
    using namespace ReportImageOffsets;
    const std::uint8_t* slot = image.data() + AnswerSlot(n);
    switch (image[AnswerType(n)]) {
    case atString: return ReadShortText(image, AnswerSlot(n));
    case atDate: return FormatReportFieldValue(fmtDateMDY, slot, 10);
    case atDollars: return FormatReportFieldValue(fmtDouble, slot, WidthDecimals(10, 2));
    case atPhone: return FormatReportFieldValue(fmtPhone, slot, 12);
    case atNumeric: return PictureNumberText(Real6ToValue(slot), "######.####");
    case atYesNo:
    case atRadioButton: return slot[0] != 0 ? "Yes" : "No";
    default: return "";
    }
}

const std::string& ReportWorkFolder()
{
    static const std::string folder = [] {
        std::string path = GetProgramTempDir();
        const std::size_t doubled = Upper(path).find("//VEXTO");
        // The search runs on an upper-case copy but the erase on the original, so Upper must keep
        // the length. One slash of the pair is removed.
        if (doubled != std::string::npos)
            path.erase(doubled, 1);
        return path + "/";
    }();
    return folder;
}
