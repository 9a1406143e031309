// The checks of the flat C interface: a handle is used only while it names a
// live object of the kind the function expects, and null texts, list pointers
// and buffers are refused. A refusal raises the library's exception with the
// function's name, so a caller's mistake never ends the process.
#pragma once

#include "printengine/core/PrintEngineExceptions.h"

#include <string>

// Kinds of library objects handed out as handles.
enum class HandleKind { PrintEngine, XMLParser, foParser };

void addLiveHandle(void* handle, HandleKind kind);
// Forgets a live handle; raises InvalidHandleException when it is not one
// (never made, or already deleted).
void removeLiveHandle(void* handle, HandleKind kind, const char* function);
bool isLiveHandle(const void* handle, HandleKind kind);

// The object behind a handle; raises InvalidHandleException for a null,
// unknown or deleted handle.
template <class T> T& liveObject(void* handle, HandleKind kind, const char* function)
{
    if (!isLiveHandle(handle, kind))
        throw InvalidHandleException(function);
    return *static_cast<T*>(handle);
}

// Raises NullArgumentException naming the argument when it is null.
void requireArgument(const void* argument, const char* function, const char* name);
// The text, or NullArgumentException naming the argument.
const char* requiredText(const char* text, const char* function, const char* argument);
// Raises NullArgumentException for a null buffer, InvalidArgumentException
// for a length below 1.
void requireBuffer(const char* buffer, int length, const char* function);
// Checks the buffer as requireBuffer does, then copies value into it, cut to
// length - 1 characters and terminated.
void copyToBuffer(const std::string& value, char* buffer, int length, const char* function);
