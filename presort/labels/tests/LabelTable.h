// A Periodicals sort table for the label steps: a 3541 statement mailed
// 07/15/2026, weight records of its lists, and a full sort's switches.
#pragma once

#include <memory>

#include "presort/bundles/VxWeightRecords.h"
#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/core/VxOptionTables.h"
#include "presort/labels/VxPeriodicalsLabels.h"

struct LabelTable : BundleTestTable {
    explicit LabelTable(char shape = 'F') : BundleTestTable('P', shape) {
        Engine.AddOptionLine("[3541 Postage Statement Information]");
        Engine.AddOptionLine(FixedLine(700).Put(79, "07/15/2026").c_str());
        Ctx.OptionsList->PrepareSackOrder();
        Rules().SequenceSplitFromSort = true;
        Rules().CountySplitFromSort = true;
    }

    // A record of one package in one container.
    TVxPostalSortTableRec& Record(const std::string& zip, const std::string& route, int packageLevel, int containerLevel,
                                  int inCounty = 0, int outside = 1) {
        TVxPostalSortTableRec& r = Add(zip, route, inCounty, outside);
        r.PackageLevel = static_cast<std::uint8_t>(packageLevel);
        r.ContainerLevel = static_cast<std::uint8_t>(containerLevel);
        r.PackageNumber = r.ContainerNumber = r.ContainerLabelNumber = r.RecordNumber;
        return r;
    }

    // Ends the table and files a weight record per list.
    void Finish() {
        End();
        SetupWeightRecords(Ctx);
    }

    // The run's working data, its turn begun on `r`.
    TVxPeriodicalsRun& Turn(TVxPostalSortTableRec& r) {
        if (!run) run = std::make_unique<TVxPeriodicalsRun>(Ctx);
        run->BeginRecord(r);
        return *run;
    }

    std::unique_ptr<TVxPeriodicalsRun> run;
};
