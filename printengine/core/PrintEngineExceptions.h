// The exception classes of the print engine. Every one derives from
// PrintEngineException, so a caller of the library catches them all with one
// handler and reads what went wrong from what(); the class says the kind.
// They carry default visibility: a C++ caller of the shared object catches
// them by class although the library exports nothing but its C interface.
#pragma once

#include <stdexcept>
#include <string>

#define VXPE_EXCEPTION __attribute__((visibility("default")))

class VXPE_EXCEPTION PrintEngineException : public std::runtime_error {
public:
    explicit PrintEngineException(const std::string& message) : std::runtime_error(message) {}
};

// A call made in a state that does not allow it.
class VXPE_EXCEPTION InvalidStateException : public PrintEngineException {
public:
    explicit InvalidStateException(const std::string& message = "The print engine is not in a state for this call.")
        : PrintEngineException(message) {}
};
class VXPE_EXCEPTION PageEngineMissingException : public InvalidStateException {
public:
    PageEngineMissingException() : InvalidStateException("No printer is selected: there is no page engine.") {}
};
class VXPE_EXCEPTION PrintEngineMissingException : public InvalidStateException {
public:
    PrintEngineMissingException() : InvalidStateException("There is no print engine for this call.") {}
};
class VXPE_EXCEPTION DriverFinderMissingException : public InvalidStateException {
public:
    explicit DriverFinderMissingException(const std::string& name = std::string())
        : InvalidStateException("The printer drivers have not been listed" +
                                (name.empty() ? std::string() : ": there is no driver \"" + name + "\"") + ".") {}
};
class VXPE_EXCEPTION OutputDestinationMissingException : public InvalidStateException {
public:
    OutputDestinationMissingException() : InvalidStateException("Neither a printer nor an output file is given.") {}
};
class VXPE_EXCEPTION LabelEngineEstablishedException : public InvalidStateException {
public:
    LabelEngineEstablishedException()
        : InvalidStateException("Labels are being laid out: the label settings can no longer change.") {}
};

// An argument the engine cannot use.
class VXPE_EXCEPTION InvalidArgumentException : public PrintEngineException {
public:
    explicit InvalidArgumentException(const std::string& message) : PrintEngineException(message) {}
};
class VXPE_EXCEPTION NoSuchDriverException : public InvalidArgumentException {
public:
    explicit NoSuchDriverException(const std::string& name = std::string())
        : InvalidArgumentException(name.empty() ? std::string("There is no such printer driver.")
                                                : "There is no printer driver \"" + name + "\".") {}
};
// A handle that is null, was never made by the library or was deleted.
class VXPE_EXCEPTION InvalidHandleException : public InvalidArgumentException {
public:
    explicit InvalidHandleException(const std::string& function)
        : InvalidArgumentException(function + ": the handle is not a live object of the library.") {}
};
// A null text, list pointer or buffer, or a buffer length below 1.
class VXPE_EXCEPTION NullArgumentException : public InvalidArgumentException {
public:
    NullArgumentException(const std::string& function, const std::string& argument)
        : InvalidArgumentException(function + ": the " + argument + " is missing.") {}
};
// An output file that cannot be opened for writing.
class VXPE_EXCEPTION OutputFileException : public InvalidArgumentException {
public:
    explicit OutputFileException(const std::string& path)
        : InvalidArgumentException("The output file \"" + path + "\" cannot be written.") {}
    OutputFileException(const std::string& path, const std::string& reason)
        : InvalidArgumentException("The output file \"" + path + "\" cannot be written: " + reason) {}
};

// A call the engine's own sequence does not allow (recreating a composer
// that still holds unprinted content, an unknown label order).
class VXPE_EXCEPTION PrintEngineLogicException : public PrintEngineException {
public:
    explicit PrintEngineLogicException(const std::string& message) : PrintEngineException(message) {}
};
