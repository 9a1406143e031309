// One folder of synthetic postal tables for the whole test program, written
// on first use and removed when the program ends.
#pragma once

#include "testsupport/VxTempFolder.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

struct SharedTables {
    VxTempFolder Folder;
    SyntheticPostalTables Tables;

    static const SharedTables& Get() {
        static const SharedTables shared;
        return shared;
    }
    static const std::string& Path() { return Get().Folder.Path(); }
    static const std::string& Zip(std::size_t i) { return Get().Tables.Zips[i]; }

private:
    SharedTables() : Tables(WriteSyntheticPostalTables(Folder.Path())) {}
};
