// TVxNoRefCount: the interface base of objects that are freed by their owner,
// never by reference counting. It answers interface queries and ignores
// reference counts, so handing out one of its interfaces never frees it.
#pragma once

namespace vx {
// Results of an interface query, as the system's interfaces define them.
inline constexpr long kQueryOk = 0;
inline constexpr long kNoInterface = static_cast<long>(0x80004002L);
}  // namespace vx

class TVxNoRefCount {
public:
    virtual ~TVxNoRefCount() = default;

    // kQueryOk and `obj` set when this object supports interface `I`,
    // kNoInterface and `obj` null otherwise.
    template <class I>
    long QueryInterface(I*& obj)
    {
        obj = dynamic_cast<I*>(this);
        return obj != nullptr ? vx::kQueryOk : vx::kNoInterface;
    }

    // Reference counting is not done: both answer -1 and never free.
    int _AddRef() { return -1; }
    int _Release() { return -1; }
};
