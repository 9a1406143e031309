// Failures of printing recorded pages: a job that could not be started, a
// page that could not be rendered or sent, a job that could not be finished.
// Each says which printer or file and why.
#pragma once

#include "printengine/core/PrintEngineExceptions.h"

class VXPE_EXCEPTION GDIStartDocException : public PrintEngineException {
public:
    explicit GDIStartDocException(const std::string& message) : PrintEngineException(message) {}
};
class VXPE_EXCEPTION GDIStartPageException : public PrintEngineException {
public:
    explicit GDIStartPageException(const std::string& message) : PrintEngineException(message) {}
};
class VXPE_EXCEPTION GDIEndPageException : public PrintEngineException {
public:
    explicit GDIEndPageException(const std::string& message) : PrintEngineException(message) {}
};
class VXPE_EXCEPTION GDIEndDocException : public PrintEngineException {
public:
    explicit GDIEndDocException(const std::string& message) : PrintEngineException(message) {}
};
