// The page layout of the XSL-FO front end: a small fixed subset of
// formatting objects (one page master, the flows of the first page sequence,
// absolutely placed block containers, one-line blocks) drawn through the
// engine's report engine. A page master smaller than a letter sheet is a
// label: the flows then fill the labels of a letter sheet.
#pragma once

#include <string>

class PrintEngine;
class foParser;
typedef struct _xmlNode xmlNode;

// Lays out the document under root; raises foMissingLayoutMasterSet,
// foMissingSimplePageMaster or foMissingPageSequence before anything reaches
// the engine.
void layoutDocument(foParser& parser, PrintEngine& engine, xmlNode* root);

// Helpers of the walk, by local name (any namespace prefix).
xmlNode* findElement(xmlNode* node, const char* name);
xmlNode* findElementOf(xmlNode* node, const char* name, const char* otherName);
xmlNode* nextElement(xmlNode* node, const char* name);
xmlNode* nextElementOf(xmlNode* node, const char* name, const char* otherName);
std::string attributeText(xmlNode* node, const char* name);
std::string normalizeSpace(const std::string& text);
size_t countDigits(const std::string& text);
// The human-readable forms of the fixed-length bar-code numbers get double
// blanks between their groups.
std::string widenNumberGroups(const std::string& text);
