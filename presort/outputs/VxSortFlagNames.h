// The sorting-flags switches the outputs read under their own meaning. The
// record keeps some of them under the name of the [Sorting Flags] column
// that fills them; these accessors give them the names the outputs use.
#pragma once

#include "presort/core/VxSortFlags.h"

inline bool TraysOrderSeparately(const TVxSortFlags& f) { return f.UnnamedSwitch181; }
inline bool AllRecordsTrayDigit(const TVxSortFlags& f) { return f.UnnamedSwitch284; }
inline bool SackOrderBreakMarks(const TVxSortFlags& f) { return f.UnnamedSwitch288; }
inline bool BlankLineBetweenInsertNames(const TVxSortFlags& f) { return f.UnnamedSwitch401; }
inline bool NoContainerColumn(const TVxSortFlags& f) { return f.UnnamedSwitch466; }
inline bool ApcWording(const TVxSortFlags& f) { return f.ApcPlacards; }
// The occupant option of Marketing Mail labels ("A", "O" or empty).
inline vxrt::ShortString<1>& OccupantOption(TVxSortFlags& f) { return f.UnnamedChar206; }
// Pallets are built and placarded: the pallet columns and texts are filled.
inline bool Palletized(const TVxSortFlags& f) { return f.MakePalletPlacards; }
inline bool PreSortedList(const TVxSortFlags& f) { return f.PresortedInput; }
inline bool FullServiceEligible(const TVxSortFlags& f) { return f.FullService; }
// The container tags carry their detail lines, and the statement contact among them.
inline bool ContainerTagDetails(const TVxSortFlags& f) { return f.UnnamedSwitch470; }
inline bool ContainerTagContact(const TVxSortFlags& f) { return f.UnnamedSwitch472; }
