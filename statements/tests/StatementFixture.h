// A sort restored from a statement fixture of testdata/statements, its
// statement lines, and the datums of a document.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "presort/core/VxPostalSort.h"
#include "presort/core/tests/SharedTables.h"
#include "statements/VxPostageStatements.h"

inline std::string StatementFixturePath(const std::string& name) {
    return std::string(VX_SOURCE_DIR) + "/testdata/statements/" + name;
}

struct RestoredSort {
    TVxPostalSort Engine{SharedTables::Path()};
    std::shared_ptr<TVxPostageStatements> Statements = std::make_shared<TVxPostageStatements>();

    explicit RestoredSort(const std::string& fixture, int priceVersion = -1) {
        if (priceVersion >= 0) Engine.PriceVersion = static_cast<std::uint8_t>(priceVersion);
        std::ifstream in(StatementFixturePath(fixture));
        EXPECT_TRUE(in) << fixture;
        for (std::string line; std::getline(in, line);) Engine.LoadStatsLine(line.c_str());
        Engine.LoadStatsLine("[Done]");
        Engine.SetPostageStatementWriter(Statements);
    }
    // Every line of one pass, up to and without "[Done]".
    std::vector<std::string> Statement() {
        std::vector<std::string> lines;
        for (std::string line = Engine.GetPostageStatementLine(); line != "[Done]";
             line = Engine.GetPostageStatementLine())
            lines.push_back(line);
        return lines;
    }
    std::string StatsLines() {
        std::string text;
        for (std::string line = Engine.GetStatsFileLine(); line != "[Done]"; line = Engine.GetStatsFileLine())
            text += line + "\n";
        return text;
    }
};

// The values of the datums named `name` in document order (quotes kept).
inline std::vector<std::string> Datums(const std::vector<std::string>& lines, const std::string& name) {
    const std::string head = "<datum name=\"" + name + "\">";
    std::vector<std::string> values;
    for (const std::string& line : lines)
        if (line.rfind(head, 0) == 0 && line.size() >= head.size() + 8)
            values.push_back(line.substr(head.size(), line.size() - head.size() - 8));
    return values;
}

// The only value of a datum; nullopt when the document has none.
inline std::optional<std::string> Datum(const std::vector<std::string>& lines, const std::string& name) {
    const std::vector<std::string> values = Datums(lines, name);
    if (values.empty()) return std::nullopt;
    EXPECT_EQ(values.size(), 1u) << name;
    return values.front();
}
