// Program preparation, token access and field addressing (see ReportProgram.h).
#include "reports/engine/program/ReportProgram.h"

#include "base/VxException.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"

#include <algorithm>
#include <cstring>
#include <span>


namespace {

using namespace ReportImageOffsets;

constexpr std::size_t kCellSize = 41;  // a text cell of 40: length byte + 40
constexpr int kExtraFieldLine = 75;
constexpr int kExtraFieldsTargetLine = 9;

constexpr TSymbolCode Section(int number) { return SymbolCode(kKindSection, number); }

// The selected area: its bytes and its dictionary.
std::span<std::uint8_t> SelectedArea;
std::span<FieldDescriptor> SelectedDictionary;

std::span<std::uint8_t> AreaOf(int kind)
{
    if (kind == kMemoryAnswers)
        return {ReportImage.data() + AnswerSlot(1), static_cast<std::size_t>(kQuestions) * kCellSize};
    return ReportArea(kind);
}

std::uint16_t Word(std::size_t offset)
{
    if (offset + 1 > LastByte)
        ReportRunLimit("the program runs past the end of the definition");
    return ReadCode(ReportImage, offset);
}

// The size of the token at the offset, with the text behind a "{" or "["
// (before preparation) or none (after it).
std::size_t TokenSize(std::size_t offset, bool withText)
{
    const TSymbolCode code = Word(offset);
    if (withText && (code == kCodeBrace || code == kCodeBracket))
        return 3 + ReportImage[offset + 2];
    return 2;
}

// Replaces a "{" token and its text by the literal's index; the text stays
// until the list is compacted.
std::size_t RegisterOperand(std::size_t offset)
{
    const TSymbolCode code = Word(offset);
    if (code != kCodeBrace)
        return 2;
    const std::size_t size = TokenSize(offset, true);
    const int index = RegisterStringLiteral(ReadShortText(ReportImage, offset + 2));
    WriteCode(ReportImage, offset, SymbolCode(kKindVariable, index));
    return size;
}

// Moves the bytes up to `end` down over the text behind a token and zeroes
// the freed bytes before `end`.
void RemoveBytes(std::size_t at, std::size_t count, std::size_t end = LastByte + 1)
{
    std::memmove(ReportImage.data() + at, ReportImage.data() + at + count, end - at - count);
    std::fill(ReportImage.begin() + static_cast<std::ptrdiff_t>(end - count),
              ReportImage.begin() + static_cast<std::ptrdiff_t>(end), 0);
}

// Drops the text behind each kind-71 token of a select list, from `offset`
// until `stop` says the list ends, moving the bytes up to `end` down. Gives
// the offset after the list.
template <class Stop>
std::size_t CompactSelectList(std::size_t offset, Stop stop, std::size_t end)
{
    for (int items = 0; !stop(offset, items); ++items)
        for (int slot = 0; slot < 4; ++slot) {
            const TSymbolCode code = Word(offset);
            offset += 2;
            if (SymbolKind(code) == kKindVariable && (slot == 0 || slot == 2))
                RemoveBytes(offset, 1 + static_cast<std::size_t>(ReportImage[offset]), end);
        }
    return offset;
}

// Registers the literals of a select list (the texts stay in place).
template <class Stop>
std::size_t RegisterSelectList(std::size_t offset, Stop stop)
{
    for (int items = 0; !stop(offset, items); ++items)
        for (int slot = 0; slot < 4; ++slot)
            offset += (slot == 0 || slot == 2) ? RegisterOperand(offset) : 2;
    return offset;
}

bool UserSelectEnds(std::size_t offset, int items)
{
    return items == 8 || offset + 2 > UserSelect + UserSelectSize || Word(offset) == 0;
}

bool SelectListEnds(std::size_t offset, int)
{
    if (offset >= LastByte)
        ReportRunLimit("the select list has no print-line marker");
    return Word(offset) == Section(4);
}

std::uint8_t* PrintFieldRecord(TReportExecute& exec, int i)
{
    return ReportImage.data() + exec.PrintFieldsOffset + kPrintFieldRecordSize * static_cast<std::size_t>(i);
}

void UseField(TReportExecute& exec, int kind, int number, bool withRmf77)
{
    exec.UsesRmf6 |= kind == 66;
    exec.UsesRmf7 |= kind == 67;
    exec.UsesRmf9 |= kind == 69;
    exec.UsesRmf10 |= kind == 70;
    if (kind != kMemoryControlBlock)
        return;
    exec.UsesRmf63 |= number == 50;
    exec.UsesRmf64 |= number == 51;
    if (number == 52 && !exec.UsesRmf65) {
        exec.UsesRmf65 = true;
        exec.PrintCarrierRouteIDOnAllLabels = ReadListFlag([] {
            return ConfigTree->List.PostalSort.PrintCarrierRouteIDOnAllLabels.GetAsBoolean();
        });
    }
    exec.UsesRmf68 |= number == 55;
    exec.UsesRmf77 |= withRmf77 && number == 64;
}

void PlaceExtraFields(TReportExecute& exec)
{
    const std::string answer = TrimBlanks(AnswerText(2));
    if (answer.empty())
        return;
    int column = 1;
    for (const std::string& word : SplitString(answer, false, " ")) {
        if (word.empty())
            continue;
        int i = 0;
        while (i < exec.PrintFieldCount && PrintFieldRecord(exec, i)[0] != kExtraFieldLine)
            ++i;
        if (i == exec.PrintFieldCount)
            ReportRunLimit("no free print field is left for the extra field " + word);
        const std::size_t comma = word.find(',');
        ReportWord symbol {word.substr(0, std::min<std::size_t>(comma, 15))};
        if (!LookupReportSymbol(symbol))
            continue;
        int width = 0;
        if (comma != std::string::npos) {
            width = StrictStrToInt(word.substr(comma + 1));
        } else if (const FieldDescriptor* address = ReportFieldEntry(7, symbol.Number)) {
            width = address->Width;
        }
        std::uint8_t* record = PrintFieldRecord(exec, i);
        std::memset(record, 0, kPrintFieldRecordSize);
        record[0] = kExtraFieldsTargetLine;
        record[1] = static_cast<std::uint8_t>(column);
        record[2] = symbol.Number;
        record[3] = symbol.Kind;
        record[7] = static_cast<std::uint8_t>(width);
        column += width + 1;
    }
}

void LocateTemplatesAndFields(TReportExecute& exec, std::size_t offset)
{
    offset += 2;  // the print-line marker
    exec.TemplateOffsets.fill(0);
    for (int line = 1; line <= kTemplateLines; ++line) {
        if (offset >= LastByte)
            ReportRunLimit("the print-line templates run past the end of the definition");
        exec.TemplateOffsets[static_cast<std::size_t>(line)] = ReportImage[offset] > 0 ? offset : 0;
        offset += 1 + ReportImage[offset];
    }
    if (Word(offset) != Section(5))
        ReportRunLimit("the print fields have no marker");
    exec.PrintFieldCount = ReportImage[offset + 2] | (ReportImage[offset + 3] << 8);
    exec.PrintFieldsOffset = offset + 4;
    offset = exec.PrintFieldsOffset + kPrintFieldRecordSize * static_cast<std::size_t>(exec.PrintFieldCount);
    if (offset + 2 > LastByte || Word(offset) != Section(6))
        ReportRunLimit("the program has no command marker");
    exec.TokenPointer = offset + 2;
}

// Registers the command section's literals and labels and marks its files.
void RegisterCommands(TReportExecute& exec)
{
    for (std::size_t offset = exec.TokenPointer; Word(offset) != kCodeEndReport;) {
        const TSymbolCode code = Word(offset);
        const std::size_t size = TokenSize(offset, true);
        if (SymbolKind(code) == kKindFile && SymbolNumber(code) >= 1 && SymbolNumber(code) <= 50)
            exec.FilesUsed[static_cast<std::size_t>(SymbolNumber(code) - 1)] = 'x';
        else if (code == kCodeBracket)
            WriteCode(ReportImage, offset,
                      SymbolCode(kKindLabel, RegisterLabelName(ReadShortText(ReportImage, offset + 2))));
        else if (code == kCodeBrace)
            WriteCode(ReportImage, offset,
                      SymbolCode(kKindVariable, RegisterStringLiteral(ReadShortText(ReportImage, offset + 2))));
        offset += size;
    }
}

void CompactCommands(TReportExecute& exec)
{
    exec.LabelTable.fill(0);
    int position = 0;
    for (std::size_t offset = exec.TokenPointer;; offset += 2) {
        const TSymbolCode code = Word(offset);
        ++position;
        if (code == kCodeEndReport)
            break;
        UseField(exec, SymbolKind(code), SymbolNumber(code), false);
        if (SymbolKind(code) == kKindLabel)
            exec.LabelTable[SymbolNumber(code)] = static_cast<std::uint16_t>(position);
        if (SymbolKind(code) == kKindLabel || SymbolKind(code) == kKindVariable)
            RemoveBytes(offset + 2, 1 + static_cast<std::size_t>(ReportImage[offset + 2]));
    }
}

}  // namespace

void ReportRunLimit(const std::string& what) { throw EReportRunLimit("Report " + RunReportID() + ": " + what); }

std::string RunReportID() { return CurrentReport ? CurrentReport->AlphaReportID : std::string(); }

std::string AnswerText(int n) { return ReadAreaText(ReportImage.data() + AnswerSlot(n)); }

bool AnswerGiven(int n) { return ReportImage[AnswerSlot(n)] != 0; }

void PrepareReportProgram(TReportExecute& exec, bool extraFields)
{
    // Every report starts with its own literal and label tables.
    exec.StringLiteralCount = 0;
    exec.LabelNameCount = 0;
    exec.FilesUsed.assign(50, ' ');
    RegisterSelectList(UserSelect, UserSelectEnds);
    RegisterSelectList(TokenStream, SelectListEnds);
    // The user's list stays inside its area; the definition's moves the
    // rest of the program down.
    CompactSelectList(UserSelect, UserSelectEnds, UserSelect + UserSelectSize);
    const std::size_t templates = CompactSelectList(TokenStream, SelectListEnds, LastByte + 1);
    LocateTemplatesAndFields(exec, templates);
    if (extraFields)
        PlaceExtraFields(exec);
    exec.UsesRmf6 = exec.UsesRmf7 = exec.UsesRmf9 = exec.UsesRmf10 = false;
    exec.UsesRmf63 = exec.UsesRmf64 = exec.UsesRmf65 = exec.UsesRmf68 = exec.UsesRmf77 = false;
    exec.PrintCarrierRouteIDOnAllLabels = false;
    for (int i = 0; i < exec.PrintFieldCount; ++i) {
        const std::uint8_t* record = PrintFieldRecord(exec, i);
        UseField(exec, record[3], record[2], true);
    }
    RegisterCommands(exec);
    CompactCommands(exec);
}

int RegisterStringLiteral(const std::string& literal)
{
    TReportExecute& exec = ReportExecute;
    const std::string text = literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string();
    for (int i = 1; i <= exec.StringLiteralCount; ++i)
        if (StringLiteral(i) == text.substr(0, 40))
            return i;
    if (exec.StringLiteralCount == kReportTableSize)
        ReportRunLimit("more than 255 string literals");
    ++exec.StringLiteralCount;
    WriteAreaText(MemoryFieldAddress(kKindVariable, 34, exec.StringLiteralCount), text, 40);
    return exec.StringLiteralCount;
}

int RegisterLabelName(const std::string& label)
{
    TReportExecute& exec = ReportExecute;
    const std::string text = (label.size() >= 2 ? label.substr(1, label.size() - 2) : std::string()).substr(0, 40);
    for (int i = 1; i <= exec.LabelNameCount; ++i)
        if (exec.LabelNames[static_cast<std::size_t>(i)] == text)
            return i;
    if (exec.LabelNameCount == kReportTableSize)
        ReportRunLimit("more than 255 label names");
    exec.LabelNames[static_cast<std::size_t>(++exec.LabelNameCount)] = text;
    return exec.LabelNameCount;
}

std::string StringLiteral(int index) { return ReadAreaText(MemoryFieldAddress(kKindVariable, 34, index)); }

TSymbolCode TokenAt(int position)
{
    if (position < 1)
        return 0;
    return Word(ReportExecute.TokenPointer + 2 * static_cast<std::size_t>(position - 1));
}

TSymbolCode CurrentToken() { return TokenAt(ReportExecute.Position); }

bool SelectReportArea(int kind)
{
    const std::span<std::uint8_t> area = AreaOf(kind);
    if (area.empty())
        return false;
    SelectedArea = area;
    SelectedDictionary = ReportDictionary(kind);
    ReportExecute.CurrentKind = kind;
    return true;
}

FieldDescriptor* SelectedField(int number)
{
    if (number < 0 || static_cast<std::size_t>(number) >= SelectedDictionary.size())
        return nullptr;
    return &SelectedDictionary[static_cast<std::size_t>(number)];
}

void SelectGroupElement(int group, int element)
{
    FieldDescriptor* entry = SelectedField(group);
    if (!entry)
        ReportRunLimit("field " + std::to_string(group) + " is not in the dictionary of kind " +
                       std::to_string(ReportExecute.CurrentKind));
    const int index = element == 0 ? 1 : element;
    if (index < 1 || index > entry->ElementCount)
        ReportRunLimit("subscript " + std::to_string(element) + " is outside 1 to " +
                       std::to_string(entry->ElementCount));
    entry->Subscript = static_cast<std::uint16_t>(index - 1);
}

std::uint8_t* FieldAddress(int number, int subscript)
{
    const FieldDescriptor* field = SelectedField(number);
    if (!field)
        ReportRunLimit("field " + std::to_string(number) + " is not in the dictionary of kind " +
                       std::to_string(ReportExecute.CurrentKind));
    std::size_t offset = field->Offset;
    int parent = field->Parent;
    bool first = true;
    while (parent > 0) {
        FieldDescriptor& group = SelectedDictionary[static_cast<std::size_t>(parent - 1)];
        if (first) {
            SelectGroupElement(parent - 1, subscript);
            first = false;
        }
        offset += group.Offset + static_cast<std::size_t>(group.Subscript) * group.ElementSize;
        parent = group.Parent;
    }
    if (offset + FieldStorageSize(*field) > SelectedArea.size())
        ReportRunLimit("field " + std::to_string(number) + " lies outside its area");
    return SelectedArea.data() + offset;
}

std::uint8_t* MemoryFieldAddress(int kind, int number, int subscript)
{
    const std::span<std::uint8_t> area = SelectedArea;
    const std::span<FieldDescriptor> dictionary = SelectedDictionary;
    const int current = ReportExecute.CurrentKind;
    SelectReportArea(kind);
    std::uint8_t* address = nullptr;
    try {
        address = FieldAddress(number, subscript);
    } catch (...) {
        SelectedArea = area, SelectedDictionary = dictionary, ReportExecute.CurrentKind = current;
        throw;
    }
    SelectedArea = area, SelectedDictionary = dictionary, ReportExecute.CurrentKind = current;
    return address;
}

std::uint8_t* ControlField(int entry) { return MemoryFieldAddress(kMemoryControlBlock, entry); }

int FieldNumberByColumn(int kind, const char* column)
{
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& symbol = ReportSymbolAt(position);
        if (symbol.Kind == kind && std::strcmp(symbol.Column, column) == 0)
            return symbol.Number;
    }
    throw EVxException("No field " + std::string(column) + " of kind " + std::to_string(kind));
}

std::uint8_t* FieldByColumn(int kind, const char* column)
{
    return MemoryFieldAddress(kind, FieldNumberByColumn(kind, column));
}

std::uint8_t* AddressField(const char* column) { return FieldByColumn(7, column); }

std::string ReadAreaText(const std::uint8_t* address)
{
    return std::string(reinterpret_cast<const char*>(address + 1), address[0]);
}

std::string ReadFieldText(const std::uint8_t* address, int width)
{
    const int length = width > 0 ? std::min<int>(address[0], width) : address[0];
    return std::string(reinterpret_cast<const char*>(address + 1), static_cast<std::size_t>(length));
}

void WriteAreaText(std::uint8_t* address, const std::string& text, int capacity)
{
    const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::min(capacity, 255)));
    address[0] = static_cast<std::uint8_t>(length);
    std::memcpy(address + 1, text.data(), length);
}

std::int16_t ReadInt16(const std::uint8_t* a) { return static_cast<std::int16_t>(a[0] | (a[1] << 8)); }
void WriteInt16(std::uint8_t* a, std::int16_t v)
{
    a[0] = static_cast<std::uint8_t>(v & 0xFF);
    a[1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
}
std::int32_t ReadInt32(const std::uint8_t* a)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a[0]) | (static_cast<std::uint32_t>(a[1]) << 8) |
                                     (static_cast<std::uint32_t>(a[2]) << 16) | (static_cast<std::uint32_t>(a[3]) << 24));
}
void WriteInt32(std::uint8_t* a, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        a[i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}
double ReadDouble(const std::uint8_t* a)
{
    double v;
    std::memcpy(&v, a, 8);
    return v;
}
void WriteDouble(std::uint8_t* a, double v) { std::memcpy(a, &v, 8); }
