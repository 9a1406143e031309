// ReportCommands: the command walk of a prepared program. Only command
// tokens act; the walk passes over every other token. If, Repeat, While and
// Link run their bodies by calling the walk again; Else, End, Until and
// Return end the body being walked. The walk polls the progress dialog's
// cancel request after every statement.
#pragma once

#include <string>

class TPVxStatusDialog;

// Commands by number.
enum TReportCommand : int {
    rcAdd = 1, rcDecrement, rcDivide, rcElse, rcEnd, rcGet, rcGetRel, rcIf, rcIncrement, rcMove, rcMultiply,
    rcNewPage, rcPrint, rcPrintTo, rcRepeat, rcSubtract, rcUntil, rcWhile, rcRound, rcPrintu, rcPrintuTo,
    rcPrintll, rcSetArray, rcReset, rcDow, rcPrintml, rcPrintmlu, rcPrintmu, rcPrintff, rcPrintm, rcPrintcd,
    rcPrintcdl, rcNewPgff, rcPrintcdll, rcMovel, rcPrintmn, rcLink, rcReturn, rcHalt, rcEncode,
};

void ExecuteReportBlock();
void SkipToEnd();
void SkipToElseOrEnd();

// The progress dialog of the run (may be none).
void SetReportProgressDialog(TPVxStatusDialog* dialog);
TPVxStatusDialog* ReportProgressDialog();

// Get and Get-rel; a test may put its own in their place.
using TReportRecordCommand = void (*)();
void SetReportRecordCommands(TReportRecordCommand get, TReportRecordCommand getRel);
// The kind of records the gathering left (Get-rel counts for 13, 14, 26).
extern int GatheredRecordKind;
