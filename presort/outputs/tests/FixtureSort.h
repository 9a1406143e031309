// A committed fixture mailing sorted in the test program over the shared
// synthetic tables, with its options adjustable before the sort.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPresortInput.h"
#include "presort/core/tests/SharedTables.h"
#include "presort/outputs/VxPostalSortSteps.h"

// Loads a fixture's option and address files into an engine, sorts them and gives the output back
// as vectors of lines. All of it happens in the constructor, so a finished object is already
// sorted and option changes must come through the adjust callback. A file that fails to load
// throws, while the outcome of the sort is only stored for the test to check.
inline std::filesystem::path FixtureFolder() { return std::filesystem::path(VX_SOURCE_DIR) / "testdata" / "presort"; }

struct FixtureSort {
    TVxPostalSort Engine{SharedTables::Path()};
    int Result = 0;

    explicit FixtureSort(const std::string& fixture, const std::function<void(TVxSortFlags&)>& adjust = {}) {
        std::string error;
        Engine.PriceVersion = 37;
        // A fixed time keeps output that depends on the clock the same on every run.
        Engine.Context().PSCommon->Clock = [] { return EncodeDateTime(2026, 7, 15, 9, 30, 0, 0); };
        // Options go in before addresses, and a failure there skips the address file, so the error
        // text belongs to the first file that failed.
        if (FeedOptionFile(Engine, (FixtureFolder() / (fixture + ".options")).string(), error) < 0 ||
            FeedAddressFile(Engine, (FixtureFolder() / (fixture + ".addresses")).string(), error) < 0)
            throw std::runtime_error(error);
        // The default callback is empty and tests false, which leaves the options as loaded.
        if (adjust) adjust(*Engine.Context().OptionsList->CurrentSortFlags());
        Result = Engine.Sort(PostalSortSteps());
    }

    // Every line of one iterator pass before "[Done]".
    static std::vector<std::string> Pass(const std::function<const char*()>& next) {
        std::vector<std::string> lines;
        for (const char* line = next(); std::string(line) != "[Done]"; line = next()) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> StatsLines() { return Pass([this] { return Engine.GetStatsFileLine(); }); }
    std::vector<std::string> LabelLines() { return Pass([this] { return Engine.GetAddressLabelLine(); }); }
};
