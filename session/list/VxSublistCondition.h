// Sublist conditions: SQL a user writes on the address table, run by the
// sublist preview and the close of issue inside their own statements. The
// condition must stay one read-only condition: it may not end the statement
// it sits in, hide text in a comment, or draw generator values (those are
// not undone by a rollback).
#pragma once

#include "base/VxException.h"

#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

class EVxSublistCondition : public EVxException {
public:
    using EVxException::EVxException;
};

// The reason the text rules refuse a condition, empty when they pass: one
// non-empty condition, parentheses never closing more than they opened and
// all closed, literals and quoted names closed, no ";" or comment outside
// literals, no GEN_ID or NEXT VALUE FOR.
std::string SublistConditionFault(const std::string& condition);

// True when the condition is the close's SIMPLE_SAMPLE marker (any case),
// which is no SQL of its own.
bool IsSimpleSampleCondition(const std::string& condition);

// The text rules, then "select ADDRESS_ID from TBL_ADDRESS where (<condition>)"
// prepared in the transaction, so the database names what it cannot read.
// Raises EVxSublistCondition (text rules) or EVxFBError (the database).
void VxCheckSublistCondition(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& condition);

// The close's read of a sublist: "select <columns> from <table> where
// (<filter>) and (<condition>)" ("where (<condition>)" without a filter).
// The condition must pass the text rules and the statement must prepare as
// a plain select; the rows are read between a savepoint and a rollback to
// it, so nothing the statement might do stays. Each row as its columns'
// texts (empty for null). `columns`, `table` and `filter` are the caller's
// own SQL. Raises EVxSublistCondition (rules, not a select) or EVxFBError.
std::vector<std::vector<std::string>> VxReadSublistRows(TVxFBDatabase& db, TVxFBTransaction& tr,
                                                         const std::string& columns, const std::string& table,
                                                         const std::string& filter, const std::string& condition);

// The condition with every whole identifier `from` (any case, outside
// literals and quoted names) renamed `to`: ZIP becomes ZIP_5, ALT_ZIP stays.
std::string RenameSublistColumn(const std::string& condition, const std::string& from, const std::string& to);
