// Address preparation: the steps that apply the option sections to the
// addresses before the sort table is built (sampling set-up, B001 boxes,
// line of travel to walk sequence, in-county share, added pieces for
// high-density and saturation routes, insert ids) and the driver that runs
// them with the steps of sort keys, special firms and sample routes.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxParallel.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalTables.h"

using vxrt::Copy;

std::size_t TVxAddressList::ParallelBlocks(std::size_t count) { return ParallelBlockCount(count, 100000); }

void TVxAddressList::ForEachBlock(std::size_t count, std::size_t blocks,
                                  const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
    ForEachBlockInParallel(count, blocks, work);
}

// Puts at position i the address that stood at order[i], without a second copy of the big array.
// With order {2, 0, 1} the addresses A, B, C become C, A, B. The order must hold each index below
// its size exactly once, and it is used up: moved positions end as UINT32_MAX.
void TVxAddressList::Permute(std::vector<std::uint32_t>& order) {
    // Follow each cycle of the permutation, moving every address once.
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        // Skips an address already in its place and a position filled by an earlier cycle.
        if (order[start] == start || order[start] == UINT32_MAX) continue;
        // The first move of the cycle overwrites this slot, so its address is held back until the
        // cycle closes.
        TVxAddress saved = std::move(Items[start]);
        std::uint32_t at = start;
        while (order[at] != start) {
            const std::uint32_t from = order[at];
            Items[at] = std::move(Items[from]);
            // Without this mark the outer loop would reach the position later and rotate the same
            // cycle again.
            order[at] = UINT32_MAX;
            at = from;
        }
        Items[at] = std::move(saved);
        order[at] = UINT32_MAX;
    }
}

// Runs the steps in an order they depend on: a step can clear a flag, blank a route or set a walk
// sequence that a later one reads.
void TVxAddressList::PrepareAddresses() {
    TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    TVxPostalSortRules& rules = *ctx_.SortRules;
    TVxPSCommonDataAndRoutines& common = *ctx_.PSCommon;
    TVxSortFlags& flags = *options.CurrentSortFlags();
    const bool periodicals = rules.MailClass == 1;
    // Has to come before the B001 check, which looks up the same exception records by ZIP.
    if (options.HasSection(otSampleBundle) && options.HasSection(otB001Exception)) {
        common.Step("Sample Bundle zips not allowed in B001 exception table.");
        DropSampleB001Zips();
    }
    // Settled before the sampling, line of travel, walk/lot and eligibility steps, since each of
    // them tests UseEcrRates.
    if (!flags.Machinable && rules.MailClass == 2 && rules.Shape == 0 && rules.PreSorted) {
        flags.UseEcrRates = false;
        options.HideSectionForGood(otSkipSackLabel);
    }
    if (rules.Shape == 1) {
        common.Step("Marketing mail letters doesn't allow for inserts.");
        ClearInsertIds();
    }
    // With walk sequences in use and no B001 section, the pass would find nothing to change.
    if (!flags.UseWalkSequence || options.HasSection(otB001Exception)) {
        common.Step("HDWS Rate check and B001 only check");
        CheckWalkSequenceAndB001();
    }
    if (flags.UseEcrRates && options.HasSection(otSampleBundle)) {
        common.Step("Setup for sampling");
        SetupSampling();
    }
    if (flags.UseEcrRates && rules.ElotToWalkSequence) {
        common.Step("Elot to WS routine");
        ElotToWalkSequence();
    }
    // Goes ahead of the added pieces, because AddHdWsPieces hands the InCounty marks of a route to
    // the saturation lookup.
    if (periodicals) {
        common.Step("Check Incounty Status for Periodical");
        CheckInCountyShare();
    }
    if (flags.AddPiecesToHdWs) {
        common.Step("Add Pieces to HDandWS");
        AddHdWsPieces();
    }
    // Follows AddHdWsPieces, which can blank a carrier route; the choice of insert depends on the
    // route.
    common.Step("Choose the correct Insert id");
    ChooseInsertIds();
    if (periodicals) {
        common.Step("Check for Special Firm Addresses");
        if (flags.UseSpecialFirm && Items.size() > 1) MakeSpecialFirms();
    }
    if (options.HasSection(otSampleBundle)) {
        common.Step("Sort for Sample/Bundle additions");
        SortForSampleRoutes();
        common.Step("Add in Sample/Bundle routes");
        AddSampleRoutes();
    }
    if (flags.UseEcrRates) {
        common.Step("Making Walk/Lot decisions");
        MakeWalkLotDecisions();
    }
    common.Step("Sequence for building the sort table");
    SequenceForSortTable();
    if (rules.MailClass == 2 && flags.UseEcrRates) {
        common.Step("Verifying ecr elgibility for Marketing Mail");
        if (rules.Shape == 1 || (rules.Shape == 0 && !flags.UseDmm920Option)) VerifyEcrEligibility();
    }
    // Sequences once more after the eligibility check, unless a step has left an error text.
    if (common.ErrorText.empty()) SequenceForSortTable();
    DropKeyRoom();
}

// Empties the ZIP of the matching exception record instead of removing the record, so later
// lookups by that ZIP no longer match it. Only sample routes starting with B matter.
void TVxAddressList::DropSampleB001Zips() {
    TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    options.FindInSection<TVxSampleBundle>(otSampleBundle, [&](const TVxSampleBundle& sample) {
        if (sample.CarrierRoute.At(1) == 'B')
            if (auto* b = options.FindInSection<TVxB001Exceptions>(
                    otB001Exception, [&](const TVxB001Exceptions& r) { return r.Zip == sample.Zip.View(); }))
                b->Zip = "";
        return false;  // visit every sample record
    });
}

void TVxAddressList::ClearInsertIds() {
    // The route and ZIP ids are zeroed too; otherwise ChooseInsertIds would copy one of them back
    // into InsertId.
    for (TVxAddress& a : Items) a.InsertId = a.RouteInsertId = a.ZipInsertId = 0;
    ctx_.OptionsList->HideSectionForGood(otInsertName);
    ctx_.OptionsList->HideSectionForGood(otInsertTable);
}

// Walk sequence of a PO box: its number, or 1000000 plus a weighted value of
// its first three characters; 1999999 when the line names no number.
static std::int32_t BoxWalkSequence(std::string_view upperLine) {
    // The caller has already made sure that "BOX" occurs in the line. For "PO BOX 123" it is found
    // at 3, so start is 7, the first digit.
    const std::size_t at = upperLine.find("BOX");
    std::size_t start = at + 3 + 1;  // four characters after the start of "BOX"
    // Allows for a second blank between "BOX" and the number.
    if (start < upperLine.size() && upperLine[start] == ' ') ++start;
    if (start >= upperLine.size()) return 1999999;
    const std::size_t end = upperLine.find(' ', start);
    const std::string box = vxrt::Trim(upperLine.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (box.empty()) return 1999999;
    if (std::all_of(box.begin(), box.end(), [](char c) { return c >= '0' && c <= '9'; })) return vxrt::StrToInt(box);
    // "A12" gives 10 * 1 + 1 * 36 + 2 * 72 = 190, hence 1000190. Characters other than digits and
    // capital letters add 0, and those after the third are ignored.
    static const int weights[3] = {1, 36, 72};
    std::int32_t value = 1000000;
    for (std::size_t i = 0; i < box.size() && i < 3; ++i) {
        const char c = box[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
        value += digit * weights[i];
    }
    return value;
}

void TVxAddressList::CheckWalkSequenceAndB001() {
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    const TVxSortFlags& flags = *options.CurrentSortFlags();
    for (TVxAddress& a : Items) {
        // Clearing comes first so that a box number set further down survives it.
        if (!flags.UseWalkSequence) a.FirmWalkSequence = a.WalkSequence = 0;
        if (a.CarrierRoute.At(1) == 'B' && options.FindB001Exception(a.Zip.View())) {
            a.CarrierRoute = a.CarrierRouteAsRead = "B001";
            const std::string line = vxrt::UpperCase(a.AddressLine.View());
            // A line without "BOX" still gets route B001 but keeps the walk sequence it has.
            if (line.find("BOX") != std::string::npos) a.WalkSequence = BoxWalkSequence(line);
        }
    }
}

// Gives walk sequence 1 to unsequenced addresses on a sample route; numbers already present stay.
void TVxAddressList::SetupSampling() {
    // The sample routes in ZIP and route order, looked up per address.
    std::vector<std::pair<std::string_view, std::string_view>> routes;
    ctx_.OptionsList->FindInSection<TVxSampleBundle>(otSampleBundle, [&](const TVxSampleBundle& r) {
        routes.emplace_back(r.Zip.View(), r.CarrierRoute.View());
        return false;
    });
    // The binary search below needs the pairs in this same order.
    std::sort(routes.begin(), routes.end());
    for (TVxAddress& a : Items)
        if (a.WalkSequence == 0 && std::binary_search(routes.begin(), routes.end(), std::pair(a.Zip.View(), a.CarrierRoute.View())))
            a.WalkSequence = 1;
}

// Builds a text key of fixed-width fields, so that comparing texts compares list, ZIP, route, lot,
// ZIP+4 and delivery point in turn. List 1, ZIP 12345, route C001, lot 7 ascending, ZIP+4 6789 and
// point 12 give "000000000112345C00100007678912".
std::string TVxAddressList::LineOfTravelKey(TVxAddress& a) {
    // Addresses without usable line of travel data get a key of Zs, which sorts behind the keys
    // that begin with a list number.
    if (a.DeliveryPoint.Empty() || a.Zip.Empty() || a.Zip4.Empty() || a.LotNumber < 0 ||
        (a.LotDirection != 'A' && a.LotDirection != 'D'))
        return std::string(30, 'Z');
    // Turns " 5" into "05", and the change stays in the address itself.
    if (a.DeliveryPoint.At(1) == ' ') a.DeliveryPoint = "0" + std::string(Copy(a.DeliveryPoint.View(), 2, 1));
    std::int32_t dp = vxrt::StrToInt(a.DeliveryPoint.View());
    // On a descending lot the higher points come first: 98 becomes 1 and 12 becomes 87.
    if (a.LotDirection == 'D') dp = 99 - dp;
    char text[64];
    std::snprintf(text, sizeof text, "%010d%-5.5s%-4.4s%05d%s%02d", a.ListNumber, a.Zip.Str().c_str(),
                  a.CarrierRoute.Str().c_str(), a.LotNumber, a.Zip4.Str().c_str(), dp);
    return text;
}

// Fills in walk sequences so that they do not fall within a route. Existing numbers 0, 0, 5, 3, 0
// become 1, 2, 5, 6, 7. Neighbours with equal non-zero numbers keep them.
void TVxAddressList::ElotToWalkSequence() {
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    SortByLineOfTravel();
    std::int32_t last = 0;
    bool remembered = false;
    std::string zip, route;
    for (TVxAddress& a : Items) {
        // These addresses keep the sequence taken from their box number and do not disturb the
        // running count.
        if (a.CarrierRoute.At(1) == 'B' && options.FindB001Exception(a.Zip.View())) continue;
        // A new ZIP or route starts from the number of its first address, even if that address is
        // then skipped for a missing field.
        if (!remembered || a.Zip.View() != zip || a.CarrierRoute.View() != route) {
            remembered = true;
            zip = a.Zip.Str();
            route = a.CarrierRoute.Str();
            last = a.WalkSequence;
        }
        if (a.CarrierRoute.Empty() || a.Zip.Empty() || a.Zip4.Empty()) continue;
        // An address without a lot number neither receives a number nor moves the count on.
        if (a.LotNumber >= 0) {
            if (a.WalkSequence == 0 || a.WalkSequence < last) a.WalkSequence = last + 1;
            last = a.WalkSequence;
        }
    }
}

void TVxAddressList::CheckInCountyShare() {
    TVxSortFlags& flags = *ctx_.OptionsList->CurrentSortFlags();
    const std::int64_t n = static_cast<std::int64_t>(Items.size()) - 1;
    std::int64_t k = 0;
    for (std::int64_t i = 0; i < n; ++i) k += Items[i].InCounty;
    // The size test stands before the division, so a small or empty list never divides by zero.
    // From 10000 up the share must exceed one half; exactly 0.5 fails.
    if (flags.AllowInCountyRates && (n < 10000 || static_cast<long double>(k) / n > 0.5L)) return;
    // Flag and address marks are dropped together, so later steps do not see in-county addresses
    // without in-county rates.
    flags.AllowInCountyRates = false;
    for (TVxAddress& a : Items) a.InCounty = false;
}

// The key of a group of addresses on one carrier route of one list, sub-list and insert.
static auto RouteGroupKey(const TVxAddress& a) {
    // The ZIP and route are views into the address, so a key is good only while that address stays
    // put. Before ChooseInsertIds has run, InsertId is the value the address came with.
    return std::make_tuple(a.ListNumber, a.SubListNumber, a.InsertId, a.Zip.View(), a.CarrierRoute.View());
}

void TVxAddressList::AddHdWsPieces() {
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    // Groups are found by comparing neighbours, so the members of a route must stand together.
    SortByWalkSequence();
    for (std::size_t start = 0; start < Items.size();) {
        std::size_t end = start + 1;
        while (end < Items.size() && RouteGroupKey(Items[end]) == RouteGroupKey(Items[start])) ++end;
        std::int32_t sequenced = 0, residential = 0;
        bool inCounty = false;
        for (std::size_t i = start; i < end; ++i) {
            // Residential addresses count only if they have a walk sequence.
            if (Items[i].WalkSequence != 0) sequenced++, residential += Items[i].Residential;
            inCounty = inCounty || Items[i].InCounty;
        }
        if (!Items[start].CarrierRoute.Empty()) {
            // The lookup needs these three as arguments, but nothing here reads them afterwards.
            bool partial;
            std::int32_t deliveries;
            char code;
            if (options.FindSaturationRoute(Items[start].Zip.View(), Items[start].CarrierRoute.View(), sequenced,
                                            residential, partial, deliveries, inCounty, code))
                for (std::size_t i = start; i < end; ++i)
                    if (Items[i].WalkSequence == 0) Items[i].WalkSequence = 15000;
        }
        start = end;
    }
    SortByAddressKey();
    for (TVxAddress& a : Items)
        if (a.WalkSequence == 0 && (a.LotNumber < 0 || a.DeliveryPoint.Empty() || a.Zip4.Empty()) && !a.LettersAutomation) {
            // Still unsequenced and lacking line of travel data, the address gives up its carrier
            // route unless it is marked for letters automation.
            a.CarrierRoute = "    ";
            a.LotDirection = ' ';
        }
    // 15000 is only a placeholder. Here the placeholders of a group become 15001, 15002 and so on
    // in address order, the count restarting when the key changes. An address that already had
    // 15000 or more is renumbered as well.
    std::int32_t added = 15000;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (i == 0 || RouteGroupKey(Items[i]) != RouteGroupKey(Items[i - 1])) added = 15000;
        if (Items[i].WalkSequence >= 15000) Items[i].WalkSequence = ++added;
    }
}

void TVxAddressList::ChooseInsertIds() {
    for (TVxAddress& a : Items) a.InsertId = a.CarrierRoute.Empty() ? a.ZipInsertId : a.RouteInsertId;
}

// Builds a sort key from street text, ZIP+4, house number, fraction and unit, in that order, so
// addresses on one street come together before their numbers are compared.
std::string TVxAddressList::AddressKey(const TVxAddress& a) {
    if (a.AddressLine.Empty()) return std::string(60, ' ');
    std::string walk = a.AddressLine.Str();
    const std::string plus4 = vxrt::PadRight(a.Zip4.View(), 4);
    std::string number, unit;
    char fraction = '\0';
    if (a.CarrierRoute.At(1) == 'B') {
        const std::string upper = vxrt::UpperCase(walk);
        // Takes what follows the first X, so "PO BOX 123" gives "0000000123". The leading zeros
        // make text order agree with numeric order, and the fixed "PO Box" below keeps spelling
        // variants together.
        const std::size_t x = upper.find('X');
        number = x == std::string::npos ? std::string() : vxrt::Trim(upper.substr(x + 1));
        if (number.size() < 10) number = std::string(10 - number.size(), '0') + number;
        walk = "PO Box";
    } else {
        if (walk[0] >= '0' && walk[0] <= '9') {
            const std::size_t blank = walk.find(' ');
            // With no blank to split at, the whole line stays as street text and the number is
            // left empty.
            if (blank == std::string::npos) {
                number.clear();
            } else {
                number = walk.substr(0, blank);
                walk = walk.substr(blank + 1);
            }
            // c: 1-based position of the number's last character that is not a digit.
            std::size_t c = 0;
            // If c stays 0 the number is all digits and is used whole.
            for (std::size_t i = number.size(); i > 0; --i)
                if (number[i - 1] < '0' || number[i - 1] > '9') {
                    c = i;
                    break;
                }
            if (c > 0) {
                // "12-5" gives number "12" with 5 as the fraction character. A suffix above 255
                // does not fit in one character and counts as none.
                if (number[c - 1] == '-') {
                    std::int32_t code = 0;
                    vxrt::TryStrToInt(number.substr(c), code);
                    fraction = code >= 0 && code <= 255 ? static_cast<char>(code) : '\0';
                } else if (number[c - 1] == '/') {
                    const std::string_view three = Copy(number, static_cast<std::int64_t>(c) - 1, 3);
                    // The codes rise with the size of the fraction, and a number without one has
                    // '\0' and sorts first. "1231/2" is cut to "123" with code 2.
                    fraction = three == "3/4" ? 3 : three == "1/2" ? 2 : three == "1/4" ? 1 : '\0';
                    if (c >= 2) number.erase(c - 2, 3);
                    c -= 1;
                }
                if (c >= 1 && c <= number.size() && ((number[c - 1] >= 'a' && number[c - 1] <= 'z') ||
                                                      (number[c - 1] >= 'A' && number[c - 1] <= 'Z'))) {
                    // A letter suffix becomes its place in the alphabet: "12B" gives "12" and 2.
                    // The scan below also drops letters in front of it, so "12AB" gives "12" and 2
                    // too.
                    fraction = static_cast<char>(vxrt::UpCase(number[c - 1]) - 'A' + 1);
                    std::size_t lastDigit = 0;
                    for (std::size_t i = c - 1; i > 0; --i)
                        if (number[i - 1] >= '0' && number[i - 1] <= '9') {
                            lastDigit = i;
                            break;
                        }
                    c = lastDigit + 1;
                }
                number = c >= 1 && c - 1 <= number.size() ? number.substr(0, c - 1) : std::string();
            }
        }
        // Aligned to the right, 9 sorts before 10.
        number = vxrt::PadLeft(number.substr(0, 10), 10, ' ');
        // Handles a fraction standing apart from the number: "123 1/2 MAIN ST" arrives here as
        // "1/2 MAIN ST". Four characters go, the fraction and the blank behind it.
        if (walk.rfind("3/4", 0) == 0) fraction = 3, walk.erase(0, 4);
        else if (walk.rfind("1/2", 0) == 0) fraction = 2, walk.erase(0, 4);
        else if (walk.rfind("1/4", 0) == 0) fraction = 1, walk.erase(0, 4);
        // The list order decides, not the position in the line: "MAIN ST APT #4" splits at "#".
        // The blanks around the words keep them from matching inside a street name.
        static const char* const units[] = {"#",      " APT ",  " BSMT ", " BLDG ", " DEPT ", " FL ",  " FRNT ",
                                            " HNGR ", " KEY ",  " LBBY ", " LOT ",  " LOWR ", " OFC ", " PH ",
                                            " PIER ", " REAR ", " RM ",   " SIDE ", " SLIP ", " SPC ", " STOP ",
                                            " STE ",  " TRLR ", " UNIT ", " UPPR "};
        // The search runs on capitals, but the cut is made in the original text at the same
        // position.
        const std::string upper = vxrt::UpperCase(walk);
        for (const char* u : units)
            if (const std::size_t at = upper.find(u); at != std::string::npos) {
                unit = walk.substr(at);
                walk = walk.substr(0, at);
                break;
            }
        unit = vxrt::PadLeft(unit.substr(0, 5), 5, ' ');
    }
    // The fraction may be '\0' inside the key, so keys have to be compared as std::string, not as
    // C strings. For a box the unit is empty and adds nothing.
    return vxrt::PadRight(walk, 30) + plus4 + number + std::string(1, fraction) + unit;
}
