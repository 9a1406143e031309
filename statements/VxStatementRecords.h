// The statement's names for the fields of the engine's records. Where the
// statement and the statistics line writer place a field differently, the
// writer's column holds: the line codes are the eight statement-line columns
// from 624 on, the container's value is the share column 538-543, the entry
// office number is the entry record column 600-604.
#pragma once

#include <cstdint>
#include <string_view>

#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxSortFlags.h"

namespace statement {

using Rec = TVxPostalSortTableRec;

enum LineCodeColumn {
    LineCodeA = 0, LineCodeZone = 1, LineCodeC = 2, LineCodeB = 3, LineCodeD = 5, LineCodeE = 6, LineCode3602 = 7
};

inline std::int32_t CombinedListNumber(const Rec& r) { return r.AepnopsListNumber; }
inline std::int32_t CombinedGroupNumber(const Rec& r) { return r.CombinedListNumber; }
// The list key: the combined (AEPNOPS) list number when there is one, else the list number.
inline std::int32_t ListKey(const Rec& r) { return r.AepnopsListNumber != 0 ? r.AepnopsListNumber : r.ListNumber; }
inline std::int32_t ApoeNumber(const Rec& r) { return r.EntryRecordNumber; }
inline std::uint8_t SortLevel(const Rec& r) { return r.ContainerLevel; }
inline std::uint8_t ContainerKind(const Rec& r) { return r.ContainerType; }
inline std::int32_t BundleNumber(const Rec& r) { return r.PackageNumber; }
inline std::string_view Zone(const Rec& r) { return r.InCountyZoneText.View(); }
inline std::int32_t ExtraCopies(const Rec& r) { return r.FirmCopies; }
inline std::int32_t SubscriberCopies(const Rec& r) { return r.SubscriberPieces; }
inline std::int32_t NonsubscriberCopies(const Rec& r) { return r.OtherPieces; }
inline std::string_view RateLevel(const Rec& r) { return r.RateCode.View(); }
inline std::string_view OutsideCountyEntry(const Rec& r) { return r.ZoneText.View(); }
inline std::string_view OutsideCountyRateLevel(const Rec& r) { return r.OutCountyRateCode.View(); }
inline std::string_view ContainerLabelKind(const Rec& r) { return r.LabelMarks.View(); }
inline std::string_view BundleLevels(const Rec& r) { return r.BundlePriceCode.View(); }
inline std::string_view ContainerLevelEntry(const Rec& r) { return r.ContainerPriceCode.View(); }
inline Currency ContainerWeight(const Rec& r) { return Currency::FromRaw(r.ListShare); }
inline std::int32_t ContainerFlag(const Rec& r) { return r.ContainerLabelNumber; }
// "Af" in columns 254-255.
inline bool AutomationCompatible(const Rec& r) { return r.AutomationFlag; }
inline bool FullService(const Rec& r) { return r.BarcodedFlag; }
inline bool NonautoMarkA(const Rec& r) { return r.LabelFlagA; }
inline bool NonautoMarkB(const Rec& r) { return r.LabelFlagB; }
inline std::uint8_t EntryKind(const Rec& r) { return r.EntryCode; }
inline std::uint8_t BundleLevel(const Rec& r) { return r.PackageLevel; }
// The FSS text of columns 150-153.
inline std::string_view FssText(const Rec& r) { return r.CarrierRoute.View(); }
inline std::string_view ZipKey(const Rec& r) { return r.Zip.View(); }
inline std::string_view SecondZipKey(const Rec& r) { return r.ListEntryZip.View(); }  // 704-708
// "T" in column 672.
inline bool TMarked(const Rec& r) { return r.NoPieceKindFlag; }
inline std::int32_t InCountyCopies(const Rec& r) { return r.Pieces + r.FirmCopies; }
inline std::int32_t OutsideCountyCopies(const Rec& r) { return r.OutCountyPieces + r.OutCountyFirmCopies; }
inline void Stamp(Rec& r, LineCodeColumn column, std::string_view code) { r.SpareCodes[column] = code; }

constexpr std::uint8_t SortLevelForeign = 18;

// The [Sorting Flags] fields by the columns of the option line.
inline bool Automation(const TVxSortFlags& f) { return f.Machinable; }             // column 82
inline bool FssAutomation(const TVxSortFlags& f) { return f.PostnetOnEcrLetters; } // column 80
inline bool NonsubscriberAtOutsideCounty(const TVxSortFlags& f) { return f.NonSubscribersOver10Percent; }  // 135
inline bool ContainersAsTrays(const TVxSortFlags& f) { return f.TubsForAllLevels; }  // column 183
inline bool CombinedGroups(const TVxSortFlags& f) { return f.CombineLists; }        // column 282
inline bool FsiFlag(const TVxSortFlags& f) { return f.FullService; }               // column 379
inline bool StatementPartG(const TVxSortFlags& f) { return f.UnnamedSwitch427; }   // column 427
inline void SetStatementPartG(TVxSortFlags& f) { f.UnnamedSwitch427 = true; }
// The APOE record's form number, columns 39-40.
inline std::int32_t FormNumber(const TVxEPOSWeights& e) { return e.MailingFormId; }
inline bool Flag19(const TVxSortFlags& f) { return f.Automation; }                // column 19
inline std::int32_t PalletWeight(const TVxSortFlags& f) { return f.PalletTare; }   // columns 485-487
inline bool GroupBundle(const Rec& r) { return r.GroupFlag; }
inline std::int32_t SecondContainerNumber(const Rec& r) { return r.PalletNumber; }
inline bool ApoeStatements(const TVxSortFlags& f) { return f.UnnamedSwitch459; }   // column 459
inline bool SacksAsFlatTrays(const TVxSortFlags& f) { return f.TubsOption; }
inline std::int32_t SackMinimumPieces(const TVxSortFlags& f) { return f.MinPiecesPerSack; }
inline std::string_view SampleModeText(const TVxSortFlags& f) { return f.UnnamedChar433; }  // column 433

// The PS 3602 record: "R" regular or "N" nonprofit in column 1; column 787 the commingled mailing.
inline std::string_view KindLetter(const TVxUSPS3602Data& r) { return r.UnnamedChar1.View(); }
inline bool CmmFlag(const TVxUSPS3602Data& r) { return r.CommingledMailing; }
// The weight record's column 72 and its 130-character text.
inline bool RepositionableNoteFlag(const TVxWeightRecord& w) { return w.Foreign; }
inline const std::string& PromotionText(const TVxWeightRecord& w) { return w.Description; }
inline bool AepnopsLists(const TVxSortFlags& f) { return f.AepnopsSections; }

// The heading texts of a sample statement (PS 3600), and those of a PS 3602.
void FillSampleStatementTexts(TVxUSPS3602Data& r);
void FillMarketingSampleTexts(TVxUSPS3602Data& r);

}  // namespace statement
