// ReportImage: the one tokenised report definition in memory, 64,001 bytes
// in the layout of the older product's report files; its first 2,886 bytes
// are what a list keeps per report. Beside it, the companion state of the
// current definition (the two flags of the list's report row, the print
// settings of the last system load, the definition's XML lines) and the
// conversions between answers and their slots.
//
// Layout: header 0..77, question block 80..2449 (30 questions), sort fields
// from 2452 (field 1, a gap byte, fields 2 to 7 from 2455), the user-select
// area 2469..2892, the token stream from 2893: select items, template of 150
// lines, print fields, program. Integers are little endian; a short text is
// a length byte and its characters; a symbol code is its number, then its
// kind.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr std::size_t kReportImageSize = 64001;
constexpr std::size_t kStoredDefinitionSize = 2886;

using TReportImage = std::array<std::uint8_t, kReportImageSize>;

namespace ReportImageOffsets {
constexpr std::size_t Name = 0;  // short text of 30
constexpr std::size_t CharactersPerLine = 35;
constexpr std::size_t LinesPerPage = 36;
constexpr std::size_t BottomLine = 37;
constexpr std::size_t BlankLabelsPerPackage = 38;
constexpr std::size_t NumberOfLabelsAcross = 39;
constexpr std::size_t EachLableDiffernt = 40;
constexpr std::size_t Format = 42;  // 1 Labels, 2 List
constexpr std::size_t LabelsAcrossSwitch = 43;
constexpr std::size_t CharactersPerInch = 45;  // 1 "10", 2 "12", 3 "Cond"
constexpr std::size_t LinesPerInch = 46;       // 1 "6", 2 "8"
constexpr std::size_t NorthSouthMarker = 47;
constexpr std::size_t QuestionSect = 78;
constexpr std::size_t QuestionBlock = 80;
constexpr std::size_t SortSect = 2450;
constexpr std::size_t SortFields = 2452;
constexpr std::size_t SortGap = 2454;
constexpr std::size_t SelectSect = 2467;
constexpr std::size_t UserSelect = 2469;
constexpr std::size_t UserSelectSize = 424;
constexpr std::size_t TokenStream = 2893;
constexpr std::size_t LastByte = 64000;

constexpr int kQuestions = 30;
constexpr int kSortFields = 7;
constexpr int kTemplateLines = 150;
constexpr std::size_t kPrintFieldRecordSize = 17;

constexpr std::size_t QuestionString(int n) { return 80 + 36 * static_cast<std::size_t>(n - 1); }
constexpr std::size_t AnswerType(int n) { return 1159 + static_cast<std::size_t>(n); }
constexpr std::size_t LengthOfAnswer(int n) { return 1189 + static_cast<std::size_t>(n); }
constexpr std::size_t AnswerSlot(int n) { return 1220 + 41 * static_cast<std::size_t>(n - 1); }
// Sort field n (1..7) as stored: 2452, then 2455, 2457 ... 2465.
constexpr std::size_t SortField(int n) { return n == 1 ? SortFields : 2455 + 2 * static_cast<std::size_t>(n - 2); }
}  // namespace ReportImageOffsets

// Answer types of a question.
enum TAnswerType : std::uint8_t {
    atNone = 0, atString = 1, atDate = 2, atDollars = 3, atPhone = 4, atNumeric = 5, atYesNo = 6, atRadioButton = 7,
};

// The print settings of the last system load.
struct TSystemPrintSettings {
    int CharactersPerInch = 0;
    int LinesPerInch = 0;
    int LinesPerPage = 0;
    int BottomLine = 0;
};

// ---- the process-wide definition ----

extern TReportImage ReportImage;
extern bool NorthSouthLabelsFlag;
extern bool UserSelectAllowedFlag;
extern TSystemPrintSettings SystemPrintSettings;
// The XML lines of one definition file; absent while none is loaded.
extern std::unique_ptr<TVxLines> DefinitionText;

// The question block of the image (offset 80).
inline std::uint8_t* QuestionBlock(TReportImage& image) { return image.data() + ReportImageOffsets::QuestionBlock; }

// ---- short texts and codes in an image ----

// Writes a short text of at most `capacity` characters; gives the offset
// after it.
std::size_t WriteShortText(TReportImage& image, std::size_t offset, const std::string& text, std::size_t capacity);
std::string ReadShortText(const TReportImage& image, std::size_t offset);
void WriteCode(TReportImage& image, std::size_t offset, std::uint16_t code);
std::uint16_t ReadCode(const TReportImage& image, std::size_t offset);

// Fills the user-select area with the encoded select items (the rest
// zero); raises, leaving the image unchanged, when they exceed its 424
// bytes.
void WriteUserSelectItems(TReportImage& image, const std::string& items);

// ---- answers ----

// "None", "String", "Date", "Dollars", "Phone", "Numeric", "YesNo",
// "RadioButton"; any other type "None".
std::string AnswerTypeName(int answerType);
// The type of a name (exact letter case); 0 for any other.
int AnswerTypeOfName(const std::string& name);
// Converts the text into default-answer slot n by the question's type;
// a Dollars, Phone or Numeric text that is no number raises EConvertError,
// a Date text the questions dialog would refuse EReportAnswerError naming
// the question (see DateAnswers.h).
void StoreDefaultAnswer(TReportImage& image, int n, const std::string& text);
inline void StoreDefaultAnswer(int n, const std::string& text) { StoreDefaultAnswer(ReportImage, n, text); }
std::string DefaultAnswerText(const TReportImage& image, int n);
inline std::string DefaultAnswerText(int n) { return DefaultAnswerText(ReportImage, n); }

// ---- the work folder ----

// The program's temporary folder with a trailing "/", where runs keep
// their work files; made on first use.
const std::string& ReportWorkFolder();
