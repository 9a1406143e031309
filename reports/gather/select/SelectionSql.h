// The selection SQL of a report: the WHERE lines made from the user select
// (written by the sort and select dialog) and the definition's own select
// items, and the preparation of a record query from them.
//
// Nothing a user typed, answered or configured is ever spliced into the
// statement: a literal of a select item, a question's answer and a list
// setting each become a named parameter (":SEL1", ":Rmfq02", ":LCFG_12")
// whose value is bound when the query is prepared. Column and table names
// come only from the symbol table. A comparison of two such values without
// any column is decided here, by comparing the values, never by the server.
//
//   if (BuildSelectionLines()) text.insert(text.end(), Selection.Lines...);
//   if (!PrepareSelectSql(query, text, "TBL_ADDRESS")) result = 27;  // selects nothing
#pragma once

#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBValue.h"
#include "reports/engine/symbols/ReportSymbols.h"

#include <array>
#include <map>
#include <string>

class TVxFBQuery;

// A bound value and its text (what the comparisons of constants compare).
struct TSelectValue {
    TVxFBValue Value;
    std::string Text;
    bool Quoted = true;
};

struct TSelection {
    TVxLines Lines;
    bool ZipFiveSelected = false;
    bool AuxTableSelected = false;
    bool CarrierStatsTableSelected = false;
    bool CarrierTableSelected = false;
    std::array<bool, 31> QuestionParameterUsed {};
    // The literals of the select items by parameter name (upper case).
    std::map<std::string, TSelectValue> Literals;
    // The answer-pattern parameters of wildcard answers ("RMFQ02W").
    std::map<std::string, TSelectValue> Patterns;
};

extern TSelection Selection;

// "TBL_ADDRESS.", "TBL1.", ":lcfg." ... by the symbol's kind and name.
std::string FieldTablePrefix(const ReportSymbolInfo& symbol);
// Fills Selection from the current report definition; true when lines exist.
bool BuildSelectionLines();
// Rewrites the select text (head, FROM, selection lines, trailing line) for
// the table, sets it into the query and binds every parameter. False when
// the selection can select nothing (every group decided false). A
// `condition` of the walked family ("TBL_ADDRESS.ALT_RECORD = 'T'") is
// joined to what is left of the WHERE block with "and", or becomes it.
bool PrepareSelectSql(TVxFBQuery& query, TVxLines selectText, const std::string& table,
                      const std::string& condition = "");
// The select text of the last prepared query, line by line.
extern TVxLines LastPreparedText;
// The value of question n's parameter by its answer type.
TSelectValue QuestionValue(int n);
// The current value of a list setting (kind 16) or publication setting
// (kind 3) by its column.
TSelectValue SettingValue(int kind, const std::string& column);
// Decides a comparison of two constant texts: 1 true, 0 false, -1 not
// decided (an operator without a rule).
int CompareConstants(const std::string& left, const std::string& op, const std::string& right);
