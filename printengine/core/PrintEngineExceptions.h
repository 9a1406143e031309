// The exception classes of the print engine. They carry no text of their
// own; the class says what went wrong.
#pragma once

#include <exception>

class PrintEngineException : public std::exception {};
class InvalidStateException : public PrintEngineException {};
class PageEngineMissingException : public InvalidStateException {};
class PrintEngineMissingException : public InvalidStateException {};
class DriverFinderMissingException : public InvalidStateException {};
class OutputDestinationMissingException : public InvalidStateException {};
class LabelEngineEstablishedException : public InvalidStateException {};
class InvalidArgumentException : public PrintEngineException {};
class NoSuchDriverException : public InvalidArgumentException {};
