// The Periodicals label run: every record of a Periodicals sort table gets
// its in-county and outside-county rate codes, entry and county texts, DMM
// notes and marks, package line, container label, pallet placard and charge
// cells; then the table is finished for the outputs (non-subscriber limit,
// in-county split, barcodes, label groups). After statistics are read back
// (SequenceSplitFromSort clear) the run recomputes the codes and marks but
// keeps every printed label field as it was read.
//
// The steps of one record are declared here so each can be run on its own;
// they share the run's working data in TVxPeriodicalsRun.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

struct TVxPostalSectionRecord;
struct TVxWeightRecord;

struct TVxPeriodicalsRun {
    explicit TVxPeriodicalsRun(TVxPresortContext& context);

    TVxPresortContext& Ctx;
    // One flag per 5-digit ZIP that some carrier-route package goes to.
    std::vector<bool> RouteZips = std::vector<bool>(100000, false);
    // Some container mixes automation and non-automation records.
    bool MixedContainers = false;
    // Zone chart of the postal tables: 1 for Periodicals mailed after 07/09/2022.
    int ZoneMode = 0;

    // The record's turn: its list section, weight record and package destination.
    const TVxPostalSectionRecord* Section = nullptr;
    const TVxWeightRecord* Weight = nullptr;  // null when the list has none of its own
    bool Dmm920 = false;
    std::string PackageDestination;

    // Takes the section, weight record and 920 case of a record.
    void BeginRecord(const TVxPostalSortTableRec& r);
    bool RouteZip(std::string_view zip) const;
    bool MeetsDeflectionStandards() const;
};

// The whole run, dispatched by AssignContainerLabels for Periodicals of either shape.
void LabelPeriodicals(TVxPresortContext& ctx);

// Preparation passes: basic flags and carrier-route ZIPs, machinable flats,
// mixed containers and packages, firm records and mixed pallets.
void PreparePeriodicalsRecords(TVxPeriodicalsRun& run);

// Rate codes.
void SetB001BoxFlag(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
void SetInCountyRateCode(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
void SetOutCountyRateCode(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
// "FB" for firm packages, the first label mark, RateLevel and LabelZoneText.
void SetFirmCodeAndLevelTexts(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
// Entry and zone texts of both kinds of pieces (and SCF entry).
void SetEntryTexts(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
// "Mix" on every record of a package whose county texts differ.
void MarkMixedCountyPackages(TVxPresortContext& ctx);
void SetDmmNotesAndMarks(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
// EndorsementLine, LabelZip5 and the run's package destination.
void SetPackageLine(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
// The line of a record that travels as a group, from its container label.
void SetGroupLine(TVxPostalSortTableRec& r);
void SetContainerLabel(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
void SetPalletPlacard(TVxPeriodicalsRun& run, TVxPostalSortTableRec& r);
void SetBundleChargeCells(TVxPresortContext& ctx);
void SetContainerChargeCells(TVxPresortContext& ctx);
// Splits every record holding in-county and outside-county copies at each
// change of county in its addresses; linear in addresses and records.
void SplitInCountyRecords(TVxPresortContext& ctx);
