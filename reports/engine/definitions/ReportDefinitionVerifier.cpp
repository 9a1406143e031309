// Comparing a compiled definition with the older product's (see
// ReportDefinitionVerifier.h).
#include "reports/engine/definitions/ReportDefinitionVerifier.h"

#include "base/VxException.h"
#include "foundation/text/VxStrUtil.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportDefinitionConverter.h"
#include "reports/engine/symbols/ReportSymbols.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using namespace ReportImageOffsets;

// Compares two report images and lists how they differ, so that a compiled XML definition can be
// checked against the older binary one. DefinitionComparison reads the fixed areas at equal
// offsets. From the select items on it keeps one position for each image, because literals and
// template lines may differ in length, and each step leaves the positions for the next, so the
// order in Run matters. A difference adds a message and the walk goes on. VerifyReportFile loads
// both definitions and saves the messages.
constexpr TSymbolCode Section(int number) { return SymbolCode(kKindSection, number); }
constexpr int kMaxStatements = 600;

// Walks both images side by side, adding a message for each difference.
class DefinitionComparison {
public:
    DefinitionComparison(const TReportImage& compiled, const TReportImage& legacy) : a_(compiled), b_(legacy) {}

    TVxLines Run()
    {
        Header();
        Questions();
        Bytes(SortSect, SortSect + 3, "Sort error  ");
        Bytes(SortField(2), SortField(7) + 1, "Sort error  ");
        Bytes(SelectSect, SelectSect + 1, "Select Section error  ");
        SelectItems();
        if (!Same(Code(a_, pa_), Code(b_, pb_)))
            errors_.push_back("Report Template Section error  ");
        // Both positions pass the marker whether or not it matched, so the sections behind it are
        // still compared.
        pa_ += 2, pb_ += 2;
        TemplateLines();
        if (!Same(Code(a_, pa_), Code(b_, pb_)))
            errors_.push_back("Report Variable Section error  ");
        pa_ += 2, pb_ += 2;
        PrintFields();
        if (!Same(Code(a_, pa_), Code(b_, pb_)))
            errors_.push_back("Logic Section error  ");
        pa_ += 2, pb_ += 2;
        Logic();
        return errors_;
    }

private:
    static bool Same(std::uint16_t x, std::uint16_t y) { return x == y; }
    static std::uint16_t Code(const TReportImage& image, std::size_t at)
    {
        // A code needs two bytes, so a position at or past the last byte gives 0 instead of a read
        // outside the image.
        return at + 1 <= LastByte ? ReadCode(image, at) : 0;
    }

    void Byte(std::size_t at, const char* message)
    {
        if (a_[at] != b_[at])
            errors_.push_back(message);
    }
    void Bytes(std::size_t from, std::size_t to, const char* message)
    {
        // Both ends are included. The first difference ends the check, so a range gives one
        // message however many bytes differ.
        for (std::size_t at = from; at <= to; ++at)
            if (a_[at] != b_[at]) {
                errors_.push_back(message);
                return;
            }
    }

    void Header()
    {
        if (ReadShortText(a_, Name) != ReadShortText(b_, Name))
            errors_.push_back("Report Name error");
        Byte(Format, "Report format error");
        Byte(CharactersPerInch, "Report cpi error");
        Byte(LinesPerInch, "Report lpi error");
        Byte(CharactersPerLine, "Report characters per line error");
        Byte(LinesPerPage, "Report lines per page error");
        Byte(BottomLine, "Report bottom line error");
        Byte(BlankLabelsPerPackage, "Report blank labels per package error");
        Byte(NumberOfLabelsAcross, "Report number of labels across error");
        Byte(EachLableDiffernt, "Report each label different error");
    }

    void Questions()
    {
        for (int n = 1; n <= 15; ++n) {
            if (ReadShortText(a_, QuestionString(n)).empty())
                continue;
            const std::string number = std::to_string(n);
            if (ReadShortText(a_, QuestionString(n)) != ReadShortText(b_, QuestionString(n)))
                errors_.push_back("Question Description error  " + number);
            if (a_[AnswerType(n)] != b_[AnswerType(n)])
                errors_.push_back("Question Answer type error  " + number);
            if (a_[LengthOfAnswer(n)] != b_[LengthOfAnswer(n)])
                errors_.push_back("Question Answer length error  " + number);
            // Takes 15 bytes from the second byte of the slot whatever the answer's length, so the
            // bytes behind a short answer count too.
            if (std::memcmp(a_.data() + AnswerSlot(n) + 1, b_.data() + AnswerSlot(n) + 1, 15) != 0)
                errors_.push_back("Question Answer error  " + number);
        }
    }

    // One part of a select item in each image; moves past both.
    void SelectPart()
    {
        if (Trim(ReportTokenName(a_, pa_)) != Trim(ReportTokenName(b_, pb_)))
            errors_.push_back("Select error  ");
        // Each side moves by the width of its own token: {A} takes 6 bytes and {ABC} takes 8. A
        // common width would lose the place in one image.
        pa_ += ReportTokenWidth(a_, pa_), pb_ += ReportTokenWidth(b_, pb_);
    }

    void SelectItems()
    {
        pa_ = pb_ = TokenStream;
        while (pb_ + 1 <= LastByte && pa_ + 1 <= LastByte && Code(b_, pb_) != Section(4)) {
            if (Code(a_, pa_) == Section(4)) {  // the compiled file has fewer items
                errors_.push_back("Select error  ");
                // Moves the legacy side to its marker, so one message stands for all items the
                // compiled file lacks.
                SkipTo(b_, pb_, Section(4));
                break;
            }
            for (int part = 0; part < 4; ++part)
                SelectPart();
        }
        // The compiled side has to stand on its marker too, because Run compares the two codes
        // next and steps over both.
        SkipTo(a_, pa_, Section(4));
    }

    static void SkipTo(const TReportImage& image, std::size_t& at, TSymbolCode marker)
    {
        while (at + 1 <= LastByte && Code(image, at) != marker)
            at += ReportTokenWidth(image, at);
    }

    void TemplateLines()
    {
        for (int i = 0; i < kTemplateLines && pa_ < LastByte && pb_ < LastByte; ++i) {
            if (ReadShortText(a_, pa_) != ReadShortText(b_, pb_))
                errors_.push_back("Report Template Section error  ");
            // Each side moves by its own length byte, so a line of another length does not shift
            // the lines after it.
            pa_ += 1u + a_[pa_], pb_ += 1u + b_[pb_];
        }
    }

    static std::string IndexText(const TReportImage& image, std::size_t record)
    {
        if (image[record + 5] == kKindSmallNumber)
            return std::to_string(image[record + 4]);
        return Trim(ReportTokenName(image, record + 4));
    }

    void PrintFields()
    {
        const int countA = a_[pa_] | (a_[pa_ + 1] << 8), countB = b_[pb_] | (b_[pb_ + 1] << 8);
        pa_ += 2, pb_ += 2;
        // Pairs exist up to the smaller count: with 12 and 10 fields, ten pairs are compared.
        for (int j = 0; j < countA && j < countB; ++j) {
            const std::size_t ra = pa_ + j * kPrintFieldRecordSize, rb = pb_ + j * kPrintFieldRecordSize;
            if (rb + kPrintFieldRecordSize > LastByte || ra + kPrintFieldRecordSize > LastByte)
                break;
            // One flag for each part of a record, so a record that differs in column and decimals
            // adds two messages. Field and index are compared by name or number, not by their
            // bytes.
            const bool parts[] = {
                a_[ra] == b_[rb],
                a_[ra + 1] == b_[rb + 1],
                Trim(ReportTokenName(a_, ra + 2)) == Trim(ReportTokenName(b_, rb + 2)),
                IndexText(a_, ra) == IndexText(b_, rb),
                a_[ra + 6] == b_[rb + 6],
                a_[ra + 7] == b_[rb + 7],
                a_[ra + 8] == b_[rb + 8],
                ReadShortText(a_, ra + 9) == ReadShortText(b_, rb + 9),
            };
            for (bool same : parts)
                if (!same)
                    errors_.push_back("Report Variable Section error  ");
        }
        // Each side steps over its own number of records, compared or not, so that both reach the
        // logic marker even when the counts differ.
        pa_ += countA * kPrintFieldRecordSize, pb_ += countB * kPrintFieldRecordSize;
    }

    // The next statement's text; empty at End_report.
    static std::string Statement(const TReportImage& image, std::size_t& at)
    {
        std::string text;
        // The end marker is not stepped over, so further calls give an empty text again, which
        // Logic relies on when one program is shorter.
        while (at + 1 <= LastByte && Code(image, at) != Section(7)) {
            const std::string name = ReportTokenName(image, at);
            at += ReportTokenWidth(image, at);
            text += (text.empty() || name == ".") ? name : " " + name;
            if (name == ".")
                break;
        }
        return text;
    }

    void Logic()
    {
        for (int i = 0; i < kMaxStatements; ++i) {
            const std::string x = Statement(a_, pa_), y = Statement(b_, pb_);
            // Ends when both programs are used up. With 5 statements against 7, the two extra ones
            // are each compared with an empty text and reported.
            if (x.empty() && y.empty())
                break;
            if (x != y)
                errors_.push_back("Logic Section error  ");
        }
    }

    const TReportImage& a_;
    const TReportImage& b_;
    std::size_t pa_ = 0, pb_ = 0;
    TVxLines errors_;
};

void WriteErrorFile(const TVxLines& errors, const std::string& fileName)
{
    SaveStringsToFile(errors, fileName, false);
}

}  // namespace

TVxLines VerifyReportDefinition(const TReportImage& compiled, const TReportImage& legacy)
{
    return DefinitionComparison(compiled, legacy).Run();
}

TVxLines VerifyReportFile(const std::string& reportsFolder, const std::string& alphaReportID)
{
    // The parts are joined without a separator, so reportsFolder needs its closing slash, as
    // ReportsFolder returns it.
    const std::string base = reportsFolder + "qprprt" + alphaReportID;
    // Checked before anything is read, so a report without a .rpt file leaves the ReportImage as
    // it was.
    if (!std::filesystem::exists(base + ".rpt"))
        throw EVxException("Report " + alphaReportID + " has no qprprt" + alphaReportID + ".rpt to verify against");
    ReadReportDefinition(ReportXMLRts, base + ".xml");
    ReadLegacyReportFile(base + ".rpt", LegacyReportImage);
    // The legacy program area gets an image of its own, since the ReportImage holds the compiled
    // side of the comparison.
    const auto legacy = std::make_unique<TReportImage>(LegacyProgramArea(LegacyReportImage));
    TVxLines errors = VerifyReportDefinition(ReportImage, *legacy);
    if (!errors.empty())
        WriteErrorFile(errors, base + ".err");
    return errors;
}
