// The table of live handles of the C interface.
#include "printengine/core/LiveHandles.h"

#include "printengine/core/CopyOut.h"

#include <map>

namespace {
std::map<const void*, HandleKind>& liveHandles()
{
    // Built on first use, so handles can be registered even while other static objects are being
    // constructed.
    static std::map<const void*, HandleKind> handles;
    return handles;
}
}  // namespace

// Adding an address that is already in the table replaces its kind.
void addLiveHandle(void* handle, HandleKind kind) { liveHandles()[handle] = kind; }

// The pointer is only compared, never dereferenced, so a stale one can be asked about; a null or a
// handle of another kind answers false.
bool isLiveHandle(const void* handle, HandleKind kind)
{
    const auto it = liveHandles().find(handle);
    return handle && it != liveHandles().end() && it->second == kind;
}

void removeLiveHandle(void* handle, HandleKind kind, const char* function)
{
    if (!isLiveHandle(handle, kind))
        throw InvalidHandleException(function);
    // Only the table entry goes; the object behind the handle is not destroyed here. Removing the
    // same handle again throws.
    liveHandles().erase(handle);
}

void requireArgument(const void* argument, const char* function, const char* name)
{
    if (!argument)
        throw NullArgumentException(function, name);
}

const char* requiredText(const char* text, const char* function, const char* argument)
{
    requireArgument(text, function, argument);
    return text;
}

void requireBuffer(const char* buffer, int length, const char* function)
{
    if (!buffer)
        throw NullArgumentException(function, "buffer");
    if (length < 1)
        throw InvalidArgumentException(std::string(function) + ": the buffer length must be at least 1.");
}

void copyToBuffer(const std::string& value, char* buffer, int length, const char* function)
{
    // Checked first, so copyOut gets a non-null buffer and a length of at least 1.
    requireBuffer(buffer, length, function);
    copyOut(value, buffer, length);
}
