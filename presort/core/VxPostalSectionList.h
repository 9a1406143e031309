// The list sections of a sort, one record per list number: which sections
// of the list reached their minimum volume. The bundle steps evaluate them
// (presort/bundles/VxListSections); the container steps read the current one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TVxPostalSectionRecord {
    bool ListOK = false;
    bool PostalRouteSection = false, HeavyPostalRouteSection = false, ExtraHeavyPostalRouteSection = false;
    bool AutoCompatiblePostalRouteSection = false;
    bool AutoSection = false, HeavyAutoSection = false, ExtraHeavyAutoSection = false;
    bool MachinableSection = false, HeavyMachinableSection = false;
    bool NonMachinableSection = false, HeavyNonMachinableSection = false;
    bool nonautosection = false;
};

// One section record per list number (entry n is list n's).
class TVxPostalSectionList {
public:
    std::vector<std::unique_ptr<TVxPostalSectionRecord>> Items;
    // The current list section record: the last list evaluated, or the one a step chose.
    TVxPostalSectionRecord* Current = nullptr;

    // Appends records with every flag clear until entry `listNumber` exists.
    TVxPostalSectionRecord& Ensure(std::int32_t listNumber);
};
