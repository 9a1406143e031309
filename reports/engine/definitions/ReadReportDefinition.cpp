// Compiling a report definition file (see ReadReportDefinition.h).
#include "reports/engine/definitions/ReadReportDefinition.h"

#include "foundation/system/VxProgramData.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "reports/engine/values/ReportText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Turns the XML elements of a report definition into the byte image of the report engine.
// CompileInto gives DefinitionCompiler a parser and a scratch image, and Compile works through the
// sections in a fixed order. Header, questions and sort fields go to fixed offsets; select items,
// template lines, print fields and logic follow one another through a TokenWriter, which keeps the
// write position and checks the room. ReadReportDefinition fills the shared ReportImage and
// CompileReportDefinition an image of the caller's, both by way of CompileInto.
TReportXMLRts ReportXMLRts;

namespace {

using namespace ReportImageOffsets;

std::string& ReportsFolderSetting()
{
    static std::string folder;
    return folder;
}

// Replaces `from` (any letter case) by `to`: every occurrence, or the first.
std::string ReplaceNoCase(const std::string& text, const std::string& from, const std::string& to, bool all = true)
{
    std::string result;
    // The search runs on upper-case copies while the pieces are cut from the original, so both
    // copies must keep the length of their source. An empty from is not allowed, as the search
    // would find the same place again and again.
    const std::string upperText = Upper(text), upperFrom = Upper(from);
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = upperText.find(upperFrom, at);
        if (found == std::string::npos)
            break;
        result += text.substr(at, found - at) + to;
        at = found + from.size();
        if (!all)
            break;
    }
    return result + text.substr(at);
}

// Keeps the low eight bits, so 300 is stored as 44. Text that is no number raises, and Refused
// adds the section and line.
std::uint8_t LowByte(const std::string& text) { return static_cast<std::uint8_t>(StrictStrToInt(text) & 0xFF); }

// The code of a name cut to 15 characters; 0 when it is no symbol.
TSymbolCode CodeOfName(const std::string& text)
{
    // The lookup leaves in the word the Kind and Number that make up the code. An unknown name
    // raises nothing; its code 0 still takes two bytes.
    ReportWord word {text.substr(0, 15)};
    return LookupReportSymbol(word) ? SymbolCode(word.Kind, word.Number) : 0;
}

constexpr TSymbolCode Section(int number) { return SymbolCode(kKindSection, number); }

// Writes tokens one after the other into the token stream, never past the
// image's last byte.
class TokenWriter {
public:
    TokenWriter(TReportImage& image, const std::string& fileName) : image_(image), fileName_(fileName) {}

    std::size_t Position() const { return position_; }
    void Code(TSymbolCode code)
    {
        Room(2);
        WriteCode(image_, position_, code);
        position_ += 2;
    }
    void Byte(std::uint8_t value)
    {
        Room(1);
        image_[position_++] = value;
    }
    void ShortText(const std::string& text, std::size_t capacity)
    {
        Room(1 + std::min({text.size(), capacity, std::size_t {255}}));
        position_ = WriteShortText(image_, position_, text, capacity);
    }
    // A "{" or "[" value: its code and the value as a short text.
    void Literal(TSymbolCode code, const std::string& text)
    {
        Code(code);
        ShortText(text, 255);
    }
    void Skip(std::size_t bytes)
    {
        Room(bytes);
        position_ += bytes;
    }

private:
    void Room(std::size_t bytes) const
    {
        // position_ + bytes - 1 is the last byte to be written, so two bytes at LastByte - 1 still
        // fit and two at LastByte do not. Each writing method asks here before it touches the
        // image.
        if (position_ + bytes - 1 > LastByte)
            throw EReportDefinitionLimit(fileName_ + ": the report definition does not fit in " +
                                         std::to_string(LastByte) + " bytes");
    }

    TReportImage& image_;
    const std::string& fileName_;
    std::size_t position_ = TokenStream;
};

class DefinitionCompiler {
public:
    DefinitionCompiler(const TutReportParser& parser, TReportImage& image)
        : parser_(parser), image_(image), tokens_(image, parser.FileName())
    {
    }

    void Compile()
    {
        image_.fill(0);
        current_ = parser_.Root();
        Refused("Report", [this] { Header(); });
        WriteCode(image_, QuestionSect, Section(1));
        Refused("Questions", [this] { Questions(); });
        WriteCode(image_, SortSect, Section(2));
        Refused("Sort", [this] { SortFields(); });
        WriteCode(image_, SelectSect, Section(3));
        Refused("Select", [this] { SelectItems(); });
        tokens_.Code(Section(4));
        lines_ = 0;
        Refused("Template", [this] { Template(); });
        // A zero byte is a short text of length 0, so missing lines become empty ones: 10 items
        // are followed by 140 zero bytes. The converter and the verifier step over kTemplateLines
        // texts to find the next marker.
        for (; lines_ < kTemplateLines; ++lines_)
            tokens_.Byte(0);
        tokens_.Code(Section(5));
        // The number of fields is known once they have been read, so two bytes are held free here
        // and filled below, low byte first: 300 fields give 44 and 1.
        const std::size_t countAt = tokens_.Position();
        tokens_.Skip(2);
        Refused("Fields", [this] { PrintFields(); });
        image_[countAt] = static_cast<std::uint8_t>(fieldCount_ & 0xFF);
        image_[countAt + 1] = static_cast<std::uint8_t>(fieldCount_ >> 8);
        tokens_.Code(Section(6));
        Refused("Logic", [this] { Logic(); });
        tokens_.Code(Section(7));
    }

private:
    // A value that cannot be converted refuses the whole definition, naming
    // the section and the line of its element: a report never runs on the
    // part of its definition before the bad value.
    template <class Body>
    void Refused(const char* section, Body body)
    {
        // Conversion errors are reworded here, while EReportDefinitionLimit passes through with
        // its own message. The line comes from current_, so each loop must set it to its element
        // before converting that element's values.
        try {
            body();
        } catch (const EConvertError& e) {
            throw EReportDefinitionDamage(parser_.FileName() + ": section " + section + ", line " +
                                          std::to_string(current_ ? xmlGetLineNo(current_) : 0) + ": " + e.what());
        }
    }

    std::string Root(const char* name) const { return parser_.GetRootAttribute(name); }
    static std::string Attr(const xmlNode* node, const char* name) { return TutReportParser::GetNodeAttribute(node, name); }
    EReportDefinitionLimit Limit(const std::string& what) const
    {
        return EReportDefinitionLimit(parser_.FileName() + ": " + what);
    }

    void Header()
    {
        WriteShortText(image_, Name, Root("Name"), 30);
        const std::string format = Upper(Root("Format"));
        image_[Format] = format == "LIST" ? 2 : format == "LABELS" ? 1 : 0;
        const std::string cpi = Root("CharactersPerInch");
        image_[CharactersPerInch] = cpi == "10" ? 1 : cpi == "12" ? 2 : cpi == "Cond" ? 3 : 0;
        const std::string lpi = Root("LinesPerInch");
        image_[LinesPerInch] = lpi == "6" ? 1 : lpi == "8" ? 2 : 0;
        image_[CharactersPerLine] = LowByte(Root("CharactersPerLine"));
        image_[LinesPerPage] = LowByte(Root("LinesPerPage"));
        image_[BottomLine] = LowByte(Root("BottomLine"));
        image_[BlankLabelsPerPackage] = LowByte(Root("BlankLabelsPerPackage"));
        image_[NumberOfLabelsAcross] = LowByte(Root("NumberOfLabelsAcross"));
        image_[EachLableDiffernt] = Root("EachLableDiffernt") == "Yes" ? 1 : 0;
    }

    void Questions()
    {
        for (const xmlNode* question : parser_.ChildElements("/Report/Questions", "Question")) {
            current_ = question;
            const int n = StrictStrToInt(Attr(question, "Number"));
            // The number picks the fixed slots written below, so it is checked before any offset
            // is made from it. Of two questions with the same number, the later one's values stay.
            if (n < 1 || n > kQuestions)
                throw Limit("question number " + std::to_string(n) + " is outside 1 to " + std::to_string(kQuestions));
            WriteShortText(image_, QuestionString(n), Attr(question, "QuestionString"), 35);
            image_[AnswerType(n)] = static_cast<std::uint8_t>(AnswerTypeOfName(Attr(question, "AnswerType")));
            image_[LengthOfAnswer(n)] = LowByte(Attr(question, "LengthOfAnswer"));
            StoreDefaultAnswer(image_, n, Attr(question, "DefaultAnswer").substr(0, 255));
        }
    }

    void SortFields()
    {
        int n = 0;
        for (const xmlNode* field : parser_.ChildElements("/Report/Sort", "Field")) {
            current_ = field;
            // n is raised before the test and counts from 1, so field 7 still gets a slot and an
            // eighth raises.
            if (++n > kSortFields)
                throw Limit("more than " + std::to_string(kSortFields) + " sort fields");
            WriteCode(image_, SortField(n), CodeOfName(Attr(field, "Name")));
        }
    }

    void SelectOperand(const std::string& value)
    {
        // A leading brace marks a literal, kept as text; other values are looked up as symbols.
        // &lt; is replaced before &amp;, so &amp;lt; ends as the text &lt; and not as a less-than
        // sign.
        if (!value.empty() && value[0] == '{')
            tokens_.Literal(kCodeBrace, ReplaceNoCase(ReplaceNoCase(value, "&lt;", "<"), "&amp;", "&"));
        else
            tokens_.Code(CodeOfName(value));
    }

    void SelectItems()
    {
        for (const xmlNode* item : parser_.ChildElements("/Report/Select", "Item")) {
            current_ = item;
            // An item is written as four parts in this order, with no separator between items.
            // AddSelectItem and the verifier read them back four at a time, so leaving one out
            // would shift all that follow.
            SelectOperand(Attr(item, "Field1"));
            tokens_.Code(CodeOfName(ReplaceNoCase(Attr(item, "Condition"), "&lt;", "<", false)));
            SelectOperand(Attr(item, "Field2"));
            tokens_.Code(CodeOfName(Attr(item, "Continuation")));
        }
    }

    void Template()
    {
        for (const xmlNode* item : parser_.ChildElements("/Report/Template", "Item")) {
            current_ = item;
            if (lines_ == kTemplateLines)
                throw Limit("more than " + std::to_string(kTemplateLines) + " template lines");
            std::string line = ReplaceNoCase(Attr(item, "String"), "&lt;", "<");
            line = ReplaceNoCase(ReplaceNoCase(line, "&amp;", "&"), "&quot;", "\"");
            tokens_.ShortText(line, 255);
            ++lines_;
        }
    }

    void PrintFields()
    {
        for (const xmlNode* item : parser_.ChildElements("/Report/Fields", "Item")) {
            current_ = item;
            // Every value is converted before the record is written, so a
            // failing one leaves no half record behind.
            std::uint8_t record[kPrintFieldRecordSize] = {};
            // The converter and the verifier read the same layout: byte 0 line, 1 column, 2 and 3
            // field code, 4 and 5 index, 6 index value, 7 maximum length, 8 decimals, 9 length of
            // the mask, 10 to 16 its text.
            record[0] = LowByte(Attr(item, "Line"));
            record[1] = LowByte(Attr(item, "Column"));
            const TSymbolCode field = CodeOfName(Attr(item, "Field"));
            record[2] = static_cast<std::uint8_t>(field & 0xFF), record[3] = static_cast<std::uint8_t>(field >> 8);
            const std::string index = Attr(item, "IndexFieldOrValue");
            if (!index.empty()) {
                const TSymbolCode code = CodeOfName(index);
                if (code != 0)
                    record[4] = static_cast<std::uint8_t>(code & 0xFF), record[5] = static_cast<std::uint8_t>(code >> 8);
                else
                    record[5] = LowByte(index);
            }
            record[6] = LowByte(Attr(item, "IndexValue"));
            record[7] = LowByte(Attr(item, "MaxLength"));
            record[8] = LowByte(Attr(item, "Decimals"));
            // The mask is brought to exactly seven characters, so records keep one size: 999 gets
            // four blanks behind it, and a longer mask loses its end.
            const std::string mask = (Attr(item, "EditMask") + "         ").substr(0, 7);
            record[9] = 7;
            std::memcpy(record + 10, mask.data(), 7);
            for (std::uint8_t byte : record)
                tokens_.Byte(byte);
            ++fieldCount_;
        }
    }

    void Word(std::string word)
    {
        // A closing full stop is a token of its own: TOTAL. gives the code of TOTAL and then
        // kCodeFullStop, and a lone full stop gives just the latter. In {A.B} it stays text,
        // because the last character is the brace.
        const bool endsStatement = !word.empty() && word.back() == '.';
        if (endsStatement)
            word.pop_back();
        if (!word.empty()) {
            if (word[0] == '{')
                tokens_.Literal(kCodeBrace, word);
            else if (word[0] == '[')
                tokens_.Literal(kCodeBracket, word);
            else
                tokens_.Code(CodeOfName(word));
        }
        if (endsStatement)
            tokens_.Code(kCodeFullStop);
    }

    void Logic()
    {
        for (const xmlNode* command : parser_.ChildElements("/Report/Logic", "Command")) {
            current_ = command;
            std::string rest = TrimBlanks(Attr(command, "Line"));
            while (!rest.empty()) {
                // For the last word find gives npos and substr takes all that is left. Trimming
                // the remainder removes a whole run of blanks, so no empty word comes out.
                const std::size_t blank = rest.find(' ');
                Word(rest.substr(0, blank));
                rest = blank == std::string::npos ? "" : TrimBlanks(rest.substr(blank));
            }
        }
    }

    const TutReportParser& parser_;
    TReportImage& image_;
    TokenWriter tokens_;
    const xmlNode* current_ = nullptr;  // the element being read
    int lines_ = 0;
    int fieldCount_ = 0;
};

// Compiles into a scratch image; the target changes only on success.
void CompileInto(const TutReportParser& parser, TReportImage& image)
{
    auto scratch = std::make_unique<TReportImage>();
    DefinitionCompiler(parser, *scratch).Compile();
    image = *scratch;
}

}  // namespace

void CompileReportDefinition(const std::string& fileName, TReportImage& image)
{
    CompileInto(TutReportParser(fileName), image);
}

void ReadReportDefinition(TReportXMLRts& state, const std::string& fileName)
{
    state.Self = &state;
    TutReportParser parser(fileName);
    state.Parser = &parser;
    // Parser points at a local variable and must be null again before that variable is gone. The
    // guard is declared after the parser and so destroyed first, on a normal return as well as on
    // an exception.
    struct ClearParser {
        TReportXMLRts& State;
        ~ClearParser() { State.Parser = nullptr; }
    } clear {state};
    CompileInto(parser, ReportImage);
}

std::string ReportsFolder()
{
    const std::string& set = ReportsFolderSetting();
    return set.empty() ? TPVxProgramData().GetProgramFolder() + "/reports/" : set;
}

void SetReportsFolder(const std::string& folder)
{
    // The closing slash is added because file names are appended directly: a/b is stored as a/b/.
    // An empty folder stays empty, which brings the default back.
    ReportsFolderSetting() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string ReportDefinitionFile(const std::string& alphaReportID)
{
    return ReportsFolder() + "qprprt" + Upper(alphaReportID) + ".xml";
}
