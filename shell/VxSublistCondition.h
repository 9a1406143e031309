// Sublist conditions: SQL a user writes on the address table, run by the
// sublist preview and the close of issue inside their own statements. The
// condition must stay one read-only condition: it may not end the statement
// it sits in, hide text in a comment, or draw generator values (those are
// not undone by a rollback).
#pragma once

#include "base/VxException.h"

#include <string>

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
