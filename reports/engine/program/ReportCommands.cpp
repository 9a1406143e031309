// The command dispatcher and the commands (see ReportCommands.h).
#include "reports/engine/program/ReportCommands.h"

#include "foundation/forms/VxStatusDialog.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/output/PrintLines.h"
#include "reports/engine/program/ReportOperands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/ReportGet.h"
#include "reports/engine/records/ReportGetRel.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportValueFormat.h"

int GatheredRecordKind = 0;

namespace {

TReportExecute& X() { return ReportExecute; }

TPVxStatusDialog* ProgressDialog = nullptr;

void ConsumeFileOperand() { FetchOperand(); }
TReportRecordCommand GetCommand = ExecuteGetCommand;
TReportRecordCommand GetRelCommand = ExecuteGetRelCommand;

constexpr TSymbolCode Command(int number) { return SymbolCode(kKindCommand, number); }

bool IsCommand(TSymbolCode token, int number) { return token == Command(number); }

void Push(TReportPositionStack& stack, std::uint16_t position, const char* name)
{
    if (stack.Depth == kReportStackDepth)
        ReportRunLimit(std::string("more than 500 nested ") + name + " blocks");
    stack.Items[static_cast<std::size_t>(stack.Depth++)] = position;
}

std::uint16_t Top(const TReportPositionStack& stack) { return stack.Items[static_cast<std::size_t>(stack.Depth - 1)]; }
void Pop(TReportPositionStack& stack) { --stack.Depth; }

// Advances one token; the end of the program ends every skip.
bool Advance()
{
    if (CurrentToken() == kCodeEndReport)
        return false;
    ++X().Position;
    return true;
}

void CountGet()
{
    if (++X().GetCount % 25 == 0 && ProgressDialog)
        ProgressDialog->AddProgress("Records Get when Printing " + std::to_string(X().GetCount));
}

void CheckCancel()
{
    TReportExecute& x = X();
    if (!x.CancelRequest)
        return;
    // Unattended runs have no one to ask: the request stands.
    if (x.Quiet || vxui::MessageDlg("Cancel printing all reports?", vxui::MsgDlgType::mtConfirmation,
                                    vxui::mbYesNo) == vxui::mrYes) {
        x.Cancelled = true;
        if (ProgressDialog)
            ProgressDialog->SetTask("Cancelling report(s)...");
        while (CurrentToken() != kCodeEndReport && Advance()) {
        }
    }
    x.CancelRequest = false;
}

void SetSixteenBitElement(int element, int value)
{
    WriteInt16(MemoryFieldAddress(64, 20, element), static_cast<std::int16_t>(value));
}

void RunIf()
{
    if (EvaluateCondition()) {
        ExecuteReportBlock();
    } else {
        SkipToElseOrEnd();
        if (IsCommand(CurrentToken(), rcElse)) {
            ExecuteReportBlock();
            return;
        }
    }
    if (IsCommand(CurrentToken(), rcElse) && !X().Cancelled)
        SkipToEnd();
}

bool Halted() { return X().Halted; }

void RunRepeat()
{
    TReportExecute& x = X();
    if (RunReportID() == "0N")
        SetSixteenBitElement(3, 20);
    Push(x.RepeatStack, x.Position, "Repeat");
    do {
        x.Position = Top(x.RepeatStack);
        ExecuteReportBlock();
    } while (!x.Cancelled && !Halted() && !EvaluateCondition());
    Pop(x.RepeatStack);
}

void RunWhile()
{
    TReportExecute& x = X();
    if (RunReportID() == "0M")
        SetSixteenBitElement(10, 20);
    Push(x.WhileStack, x.Position, "While");
    x.WhileCondition = EvaluateCondition();
    while (!x.Cancelled && x.WhileCondition) {
        ExecuteReportBlock();
        // Halt inside the body ends the loop at the end of the program.
        if (x.Cancelled || Halted())
            break;
        x.Position = Top(x.WhileStack);
        x.WhileCondition = EvaluateCondition();
    }
    Pop(x.WhileStack);
    if (!x.Cancelled && !Halted())
        SkipToEnd();
}

void RunLink()
{
    TReportExecute& x = X();
    ++x.Position;
    const TSymbolCode label = CurrentToken();
    Push(x.LinkStack, x.Position, "Link");
    const int target = SymbolKind(label) == kKindLabel ? x.LabelTable[SymbolNumber(label)] : 0;
    if (target == 0)
        ReportRunLimit("Link to a label the program does not define");
    x.Position = static_cast<std::uint16_t>(target);
    ExecuteReportBlock();
    const bool halted = Halted();
    if (!halted)
        x.Position = Top(x.LinkStack);
    Pop(x.LinkStack);
}

void RunHalt()
{
    X().Halted = true;
    while (CurrentToken() != kCodeEndReport && Advance()) {
    }
    --X().Position;
}

void PrintListedLines()
{
    for (;;) {
        FetchSubscript();
        if (CurrentToken() == kCodeFullStop || CurrentToken() == kCodeEndReport)
            break;
        ComposePrintLine();
        FlushPrintLine();
    }
}

void RunPrint()
{
    TReportExecute& x = X();
    if (x.PartialRun)
        return;
    const bool continued = x.Continuation || x.ContinuationClosing;
    if (continued)
        x.LineComplete = false;
    PrintListedLines();
    if (continued) {
        x.LineComplete = true;
        x.CurrentLine.clear();
        if (!x.Continuation)
            FlushPrintLine();
    }
}

void RunPrintTo()
{
    TReportExecute& x = X();
    if (x.PartialRun)
        return;
    FetchSubscript();
    const int target = x.Subscript;
    while (ReadInt16(ControlField(ReportControlBlock::LineNumber)) < target)
        FlushPrintLine();
    PrintListedLines();
}

// A print variant: its flags for the length of the command.
void PrintWith(bool TReportExecute::*a, bool TReportExecute::*b = nullptr, bool TReportExecute::*c = nullptr,
               bool to = false)
{
    TReportExecute& x = X();
    for (auto flag : {a, b, c})
        if (flag)
            x.*flag = true;
    struct Clear {
        bool TReportExecute::*Flags[3];
        ~Clear()
        {
            for (auto flag : Flags)
                if (flag)
                    ReportExecute.*flag = false;
        }
    } clear {{a, b, c}};
    if (to)
        RunPrintTo();
    else
        RunPrint();
}

void RunNewPage()
{
    TReportExecute& x = X();
    if (x.PartialRun)
        return;
    const std::int16_t page = ReadInt16(ControlField(ReportControlBlock::PageNumber));
    if (!x.EightLineLabels) {
        int line = ReadInt16(ControlField(ReportControlBlock::LineNumber));
        if (RunReportID() == "01" && !AnswerText(3).empty())
            line = x.LabelCounter + 1;
        const int length = static_cast<std::uint16_t>(ReadInt16(ControlField(ReportControlBlock::PageLength)));
        for (; line <= length; ++line) {
            x.CurrentLine = " ";
            FlushPrintLine();
        }
    }
    ControlField(ReportControlBlock::PageFull)[0] = 0;
    WriteInt16(ControlField(ReportControlBlock::LineNumber), 1);
    if (ReadInt16(ControlField(ReportControlBlock::PageNumber)) == page)
        WriteInt16(ControlField(ReportControlBlock::PageNumber), static_cast<std::int16_t>(page + 1));
}

void RunDow()
{
    TReportExecute& x = X();
    FetchOperandPair();
    const std::string date = FormatReportFieldValue(fmtDateMDY, x.Operand1.Address, WidthDecimals(10, 0));
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const int day = PackedDateWeekday(static_cast<int>(LenientNumber(date.substr(6, 4))),
                                      static_cast<int>(LenientNumber(date.substr(0, 2))),
                                      static_cast<int>(LenientNumber(date.substr(3, 2))));
    StoreOperandText(x.Operand2, kDays[(day % 7 + 7) % 7]);
}

void RunEncode()
{
    FetchOperand();
    StoreOperandText(X().Operand1, EscapeXmlText(OperandText(X().Operand1)));
}

void RunCommand(int number)
{
    TReportExecute& x = X();
    switch (number) {
    case rcAdd: AddOperands(false); break;
    case rcSubtract: AddOperands(true); break;
    case rcDecrement: StepOperand(-1); break;
    case rcIncrement: StepOperand(1); break;
    case rcDivide: MultiplyOperands(true); break;
    case rcMultiply: MultiplyOperands(false); break;
    case rcGet: GetCommand(); CountGet(); break;
    case rcGetRel:
        GetRelCommand();
        if (GatheredRecordKind == 13 || GatheredRecordKind == 14 || GatheredRecordKind == 26)
            CountGet();
        break;
    case rcIf: RunIf(); break;
    case rcMove: MoveOperands(false); break;
    case rcMovel: MoveOperands(true); break;
    case rcNewPage: RunNewPage(); break;
    case rcPrint: case rcPrintmn: RunPrint(); break;
    case rcPrintTo: RunPrintTo(); break;
    case rcRepeat: RunRepeat(); break;
    case rcWhile: RunWhile(); break;
    case rcRound: RoundOperand(); break;
    case rcPrintu: PrintWith(&TReportExecute::UpperCase); break;
    case rcPrintuTo: PrintWith(&TReportExecute::UpperCase, nullptr, nullptr, true); break;
    case rcPrintll: PrintWith(&TReportExecute::LargeLetters); break;
    case rcSetArray: FetchOperand(); break;
    case rcReset:
        if (!x.Quiet)
            vxui::MessageDlg("a reset was tried. Not available in windows.", vxui::MsgDlgType::mtError, vxui::mbOK);
        break;
    case rcDow: RunDow(); break;
    case rcPrintml: PrintWith(&TReportExecute::ContinuationClosing); break;
    case rcPrintmlu: PrintWith(&TReportExecute::ContinuationClosing, &TReportExecute::UpperCase); break;
    case rcPrintmu: PrintWith(&TReportExecute::Continuation, &TReportExecute::UpperCase); break;
    case rcPrintff: PrintWith(&TReportExecute::FormFeed); break;
    case rcPrintm: PrintWith(&TReportExecute::Continuation); break;
    case rcPrintcd: PrintWith(&TReportExecute::CommaDelimited, &TReportExecute::Continuation); break;
    case rcPrintcdl: PrintWith(&TReportExecute::CommaDelimited); break;
    case rcNewPgff: x.CurrentLine = "\f"; WriteLabelXml(); x.CurrentLine.assign(kReportLineLength, ' '); break;
    case rcPrintcdll:
        PrintWith(&TReportExecute::CommaDelimited, &TReportExecute::Continuation, &TReportExecute::QuotedLine);
        break;
    case rcLink: RunLink(); break;
    case rcHalt: RunHalt(); break;
    case rcEncode: RunEncode(); break;
    default: break;  // Else, End, Until, Return end the block
    }
}

}  // namespace

void SetReportProgressDialog(TPVxStatusDialog* dialog) { ProgressDialog = dialog; }
TPVxStatusDialog* ReportProgressDialog() { return ProgressDialog; }

void SetReportRecordCommands(TReportRecordCommand get, TReportRecordCommand getRel)
{
    GetCommand = get ? get : ConsumeFileOperand;
    GetRelCommand = getRel ? getRel : ConsumeFileOperand;
}

void ExecuteReportBlock()
{
    TReportExecute& x = X();
    for (;;) {
        if (CurrentToken() == kCodeEndReport)
            return;
        ++x.Position;
        const TSymbolCode token = CurrentToken();
        const bool command = SymbolKind(token) == kKindCommand;
        if (command)
            RunCommand(SymbolNumber(token));
        CheckCancel();
        if (command) {
            const int number = SymbolNumber(token);
            if (number == rcElse || number == rcEnd || number == rcUntil || number == rcReturn)
                return;
        }
        if (CurrentToken() == kCodeEndReport)
            return;
    }
}

void SkipToEnd()
{
    for (int depth = 1; depth > 0;) {
        --depth;
        while (Advance() && !IsCommand(CurrentToken(), rcEnd))
            if (IsCommand(CurrentToken(), rcIf) || IsCommand(CurrentToken(), rcWhile))
                ++depth;
        if (CurrentToken() == kCodeEndReport)
            return;
    }
}

void SkipToElseOrEnd()
{
    int depth = 0;
    do {
        if (IsCommand(CurrentToken(), rcEnd))
            --depth;
        while (Advance() && !IsCommand(CurrentToken(), rcElse) && !IsCommand(CurrentToken(), rcEnd))
            if (IsCommand(CurrentToken(), rcIf) || IsCommand(CurrentToken(), rcWhile))
                ++depth;
        if (CurrentToken() == kCodeEndReport)
            return;
    } while (depth != 0);
}
