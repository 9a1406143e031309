// The list section records of a sort.
#include "presort/core/VxPostalSectionList.h"

TVxPostalSectionRecord& TVxPostalSectionList::Ensure(std::int32_t listNumber) {
    while (static_cast<std::int64_t>(Items.size()) < static_cast<std::int64_t>(listNumber) + 1)
        Items.push_back(std::make_unique<TVxPostalSectionRecord>());
    return *Items[static_cast<std::size_t>(listNumber)];
}
