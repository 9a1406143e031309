// An allocator for the engine's big flat arrays (a million addresses take
// about 480 MB): blocks of 2 MB and more are aligned to 2 MB and offered to
// the kernel for transparent huge pages, so filling them costs a fraction of
// the page faults of 4 KB pages. Smaller blocks come from the heap as usual.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

template <class T>
struct VxBulkAllocator {
    using value_type = T;
    static constexpr std::size_t HugePage = 2 * 1024 * 1024;

    VxBulkAllocator() = default;
    template <class U>
    VxBulkAllocator(const VxBulkAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage) {
            if (void* p = std::malloc(bytes ? bytes : 1)) return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void* p = std::aligned_alloc(HugePage, rounded);
        if (!p) throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U>
    bool operator==(const VxBulkAllocator<U>&) const noexcept { return true; }
};
