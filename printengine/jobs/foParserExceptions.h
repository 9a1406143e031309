// The exceptions of the XSL-FO front end. They carry no text of their own:
// callers tell them apart by class and read the parser's error description.
#pragma once

#include <exception>

class foParserException : public std::exception {};
class foSetupException : public foParserException {};
class foMissingRootException : public foParserException {};
class foParsingException : public foParserException {};
class foMissingLayoutMasterSet : public foParsingException {};
class foMissingSimplePageMaster : public foParsingException {};
class foMissingPageSequence : public foParsingException {};
class foParsingStylesheetException : public foParsingException {};
class foTransformException : public foParserException {};
class foStylesheetParsingException : public foTransformException {};
