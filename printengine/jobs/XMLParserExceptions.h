// The exceptions of the print-job parser. They carry no text of their own:
// callers tell them apart by class and read the parser's error description.
#pragma once

#include <exception>

class XMLParserException : public std::exception {};
class XMLSetupException : public XMLParserException {};
class XMLParsingException : public XMLParserException {};
class XMLFileDeleteException : public XMLParserException {};
class XMLFileOpenException : public XMLParserException {};
