// The arena of the sort-table records: blocks of 4,096 records taken as a
// sort needs them and handed out one after another, freed records kept on a
// list for the next, and every block given back once no record lives. One
// allocation per block instead of one per record; engines on several
// threads share it under a lock.
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "presort/core/VxPostalSortTableRec.h"

namespace {

using Rec = TVxPostalSortTableRec;
static_assert(sizeof(Rec) % alignof(Rec) == 0 && alignof(Rec) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

class RecordArena {
public:
    void* Take() {
        std::lock_guard lock(lock_);
        ++live_;
        if (freed_) {
            void* record = freed_;
            freed_ = *static_cast<void**>(record);
            return record;
        }
        if (used_ == BlockRecords) {
            blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[BlockRecords * sizeof(Rec)]));
            used_ = 0;
        }
        return blocks_.back().get() + sizeof(Rec) * used_++;
    }

    void Give(void* record) {
        std::lock_guard lock(lock_);
        *static_cast<void**>(record) = freed_;
        freed_ = record;
        if (--live_ > 0) return;
        // The last record is gone: a finished sort leaves no memory behind.
        blocks_.clear();
        freed_ = nullptr;
        used_ = BlockRecords;
    }

private:
    static constexpr std::size_t BlockRecords = 4096;
    std::mutex lock_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t used_ = BlockRecords;  // records handed out of the last block
    std::size_t live_ = 0;
    void* freed_ = nullptr;  // freed records, each holding the next one's address
};

// Never destroyed: records in static storage may outlive any other static.
RecordArena& Arena() {
    static RecordArena* arena = new RecordArena;
    return *arena;
}

}  // namespace

void* TVxPostalSortTableRec::operator new(std::size_t size) {
    // A larger record (a class derived from it) takes the ordinary heap.
    if (size != sizeof(Rec)) return ::operator new(size);
    return Arena().Take();
}

void TVxPostalSortTableRec::operator delete(void* record, std::size_t size) noexcept {
    if (!record) return;
    if (size != sizeof(Rec)) return ::operator delete(record);
    Arena().Give(record);
}
