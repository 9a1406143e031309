// The steps that finish the sort table once packages and containers are
// made: the piece total of every package, each container's place in the
// mailer's Sack Order Table with the entry its additional entry facility
// earns, the container labels of the mail class and shape, and a container
// id per entry ZIP. Also the Periodicals limit on in-county copies to
// non-subscribers, which the Periodicals label run calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// Every record of a package gets the package's pieces in PackagePieceTotal
// (Periodicals: every copy, in and outside county); the end marker none.
void SumGroupPieces(TVxPresortContext& ctx);
// SackOrderCode, SackOrderNumber and, from additional entry facilities,
// EntryCode of every container; nothing without a Sack Order Table.
void AssignSackOrderAndEntry(TVxPresortContext& ctx);
// Runs the label run of the mail class and shape, when it has one.
void AssignContainerLabels(TVxPresortContext& ctx);
// One ContainerId per entry ZIP and +4 of the table (made only while the
// first record has none); the table keeps its order.
void AssignContainerIds(TVxPresortContext& ctx);
// Moves in-county non-subscriber copies outside the county while they are
// more than half the subscriber copies (Periodicals).
void LimitInCountyNonSubscriberCopies(TVxPresortContext& ctx);

// Home SCF of a record entered at `entryZip`: the SCF numbers agree, or,
// where the entry ZIP has none, the first three characters of
// `scfFallbackZip` and the record's ZIP do (each only with home SCFs allowed).
void CompareHomeScf(const TVxPresortContext& ctx, TVxPostalSortTableRec& record, std::string_view entryZip,
                    std::string_view scfFallbackZip);
// Home ADC of a record entered at `entryZip`: the ADC numbers of the class
// and shape letters agree ('S'/'P', 'F'/'L'). A ZIP that is no number has ADC 0.
void CompareHomeAdc(const TVxPresortContext& ctx, TVxPostalSortTableRec& record, std::string_view entryZip,
                    char classLetter, char shapeLetter);

// A label run: fills the label texts and rate fields of every record.
using TVxLabelRun = void (*)(TVxPresortContext& ctx);
// The label run of a mail class (0 First-Class, 1 Periodicals, 2 Marketing
// Mail) and shape (0 flats, 1 letters); null where none runs.
TVxLabelRun LabelRunFor(std::uint8_t mailClass, std::uint8_t shape);
