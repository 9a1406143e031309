// ReportOperands: how commands reach their data. A token becomes an operand
// (an address in an area and a type); conditions compare operands by the
// pair of their types; the arithmetic, Move, Movel and Round convert values
// between the types. Strict readings of text raise EConvertError naming the
// text; text results never pass the target field's capacity.
#pragma once

#include "reports/engine/state/TReportExecute.h"

#include <string>

struct FieldDescriptor;

constexpr int kRelationIn = 10;

void FetchOperand();
void FetchSubscript();
void FetchOperandPair();
void FetchSecondOperand();
void FetchOperandTriple();
bool EvaluateCondition();
// The set of relational operators (bit n for operator n) that hold.
unsigned CompareOperands();

// Commands over operands.
void AddOperands(bool subtract);
void MultiplyOperands(bool divide);
void StepOperand(int by);
void MoveOperands(bool withLength);
void RoundOperand();

// The lenient reading of a text as a whole number; never raises.
long long LenientNumber(const std::string& text);
// Selects the area of a field's kind; a kind without one shows the
// undefined-file box and keeps the previous area (false when there is none).
bool SelectFieldArea(int kind);
// In the notice reports a Messages field shows the current notice's
// message: for a field of the selected kind, selects that message and
// answers it when the field is the message itself (its subscript); 0 when
// the field's own subscript applies.
int SelectNoticeMessage(int kind, const FieldDescriptor& field);
// The information box of the engine, unless the run is quiet.
void ReportInformation(const std::string& text);
// The text of an operand (a text field's characters, or its storage read
// as a short text).
std::string OperandText(const TReportOperand& operand);
void StoreOperandText(const TReportOperand& operand, const std::string& text);
