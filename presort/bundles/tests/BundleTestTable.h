// A small engine whose sort table a test lays out record by record: each
// record owns consecutive addresses of the address list, so splits can
// recount them.
#pragma once

#include <memory>
#include <string>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/tests/PresortLines.h"
#include "presort/core/tests/SharedTables.h"

struct BundleTestTable {
    TVxPostalSort Engine{SharedTables::Path()};
    TVxPresortContext& Ctx = Engine.Context();

    // Sorting flags of mail class 'P', 'S' or 'F' and shape 'F' or 'L', entered at the tables' first ZIP.
    explicit BundleTestTable(char mailClass = 'P', char shape = 'F') {
        Engine.AddOptionLine("[Sorting Flags]");
        Engine.AddOptionLine(SortingFlagsLine(SharedTables::Zip(0), mailClass, shape).c_str());
        Ctx.SortRules->Shape = shape == 'L' ? 1 : 0;
        Ctx.PSCommon->PackageCounter = 1;
    }

    TVxSortFlags& Flags() { return *Ctx.OptionsList->CurrentSortFlags(); }
    TVxPostalSortRules& Rules() { return *Ctx.SortRules; }
    TVxRecordList& Records() { return Ctx.SortTable->Records; }
    TVxPostalSortTableRec& operator[](std::size_t i) { return *Records()[i]; }

    // Appends a record of `inCounty` + `outside` addresses ("S" subscribers unless `kind` says otherwise).
    TVxPostalSortTableRec& Add(const std::string& zip, const std::string& route, int inCounty, int outside = 0,
                               std::int32_t list = 1, char kind = 'S') {
        auto r = std::make_unique<TVxPostalSortTableRec>();
        r->ListNumber = r->CombinedListNumber = list;
        r->SubListNumber = r->InsertId = 1;
        r->Zip = zip;
        r->CarrierRoute = route;
        r->EntryZip = SharedTables::Zip(0);
        r->ListEntryZip = SharedTables::Zip(0);
        auto& addresses = Ctx.AddressList->Items;
        r->FirstAddressIndex = static_cast<std::int32_t>(addresses.size());
        for (int i = 0; i < inCounty + outside; ++i) {
            TVxAddress a;
            a.Zip = zip;
            a.CarrierRoute = route;
            a.InCounty = i < inCounty;
            a.PaidStatus = kind;
            a.PieceKind = 1;
            addresses.push_back(a);
        }
        const bool periodicals = Rules().MailClass == 1;
        r->Pieces = periodicals ? inCounty : inCounty + outside;
        r->OutCountyPieces = periodicals ? outside : 0;
        r->SubscriberPieces = kind == 'S' ? r->Pieces : 0;
        r->RecordNumber = static_cast<std::int32_t>(Records().size() + 1);
        Records().push_back(std::move(r));
        return *Records().back();
    }

    void End() { Records().push_back(std::make_unique<TVxPostalSortTableRec>(TVxPostalSortTable::EndMarker())); }

    // A pallet exception of the destination `key` ("D12345"), indexed as a sort's options are.
    void PalletException(const std::string& key) {
        Engine.AddOptionLine("[Pallet Exceptions]");
        Engine.AddOptionLine(key.c_str());
        Ctx.OptionsList->PrepareSackOrder();
    }

    // Pieces of every record before the end marker, in table order.
    std::vector<std::int32_t> PieceCounts() {
        std::vector<std::int32_t> counts;
        for (const auto& r : Records())
            if (!IsEndMarker(*r)) counts.push_back(PieceCount(*r));
        return counts;
    }
};
