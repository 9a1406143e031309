// What the report gathering tests share beyond the sample list: one folder
// of synthetic postal tables per test program, and the comparison with a
// golden file under testdata/reports (VX_UPDATE_GOLDENS=1 writes it anew).
#pragma once

#include "foundation/text/VxStrUtil.h"
#include "testsupport/VxTempFolder.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace gathertest {

struct TPostalFolder {
    VxTempFolder Folder;
    SyntheticPostalTables Tables;
    TPostalFolder() : Tables(WriteSyntheticPostalTables(Folder.Path())) {}
    static TPostalFolder& Get()
    {
        static TPostalFolder folder;
        return folder;
    }
    static const std::string& Path() { return Get().Folder.Path(); }
    static const std::string& Zip(std::size_t i) { return Get().Tables.Zips[i]; }
};

inline void ExpectGolden(const TVxLines& lines, const std::string& name)
{
    const std::string file = std::string(VX_SOURCE_DIR) + "/testdata/reports/" + name;
    if (std::getenv("VX_UPDATE_GOLDENS")) {
        std::ofstream out(file, std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\n";
    }
    std::ifstream in(file);
    TVxLines golden;
    for (std::string line; std::getline(in, line);)
        golden.push_back(line);
    ASSERT_FALSE(golden.empty()) << file;
    EXPECT_EQ(lines.size(), golden.size()) << name;
    for (std::size_t i = 0; i < std::min(lines.size(), golden.size()); ++i)
        EXPECT_EQ(lines[i], golden[i]) << name << " line " << i + 1;
}

}  // namespace gathertest
