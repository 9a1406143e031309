// Evaluation of the list sections.
#include "presort/bundles/VxListSections.h"

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

using Rec = TVxPostalSortTableRec;

namespace {

// The tallies are not disjoint: depending on the mail class, the same pieces can be counted under
// two or three letters, so their sum is not the size of the list.
struct Counts {
    std::int64_t a = 0, p = 0, r = 0, m = 0, n = 0;  // automation, postal route, remaining, machinable, non-machinable
};

// A one-shot evaluation of one list: Run tallies the pieces into c_, then the method for the mail
// class and shape turns the tallies into section flags in s_. Where a section fails, its pieces
// are added to a lower tally and the records are changed to match.
class SectionEvaluation {
public:
    // The current sort flags are dereferenced here without a test, so they must be set before the
    // evaluation starts. The flags and rules are held by reference and read throughout.
    SectionEvaluation(TVxPresortContext& ctx, std::int32_t listNumber)
        : ctx_(ctx), rules_(*ctx.SortRules), f_(*ctx.OptionsList->CurrentSortFlags()), list_(listNumber),
          s_(ctx.SectionList->Ensure(listNumber)) {}

    // Count has to come first, because the section methods read and modify its tallies.
    void Run(bool isLetters) {
        Count();
        if (rules_.MailClass == 1) Periodicals();
        else if (rules_.MailClass == 2) isLetters ? MarketingLetters() : MarketingFlats();
        else isLetters ? FirstClassLetters() : FirstClassFlats();
        ctx_.SectionList->Current = &s_;
    }

private:
    // Widened before the addition, so that two large 32-bit counts cannot overflow.
    static std::int64_t Pieces(const Rec& r) { return static_cast<std::int64_t>(r.Pieces) + r.OutCountyPieces; }
    static bool RouteEmpty(const Rec& r) { return vxrt::Trim(r.CarrierRoute.View()).empty(); }

    // The list number that decides depends on the mail class: class 0 goes by ListNumber alone,
    // class 1 by the combined number while lists are combined, and the others by the AEPNOPS
    // number while those sections are on.
    bool Belongs(const Rec& r) const {
        if (rules_.MailClass == 0) return r.ListNumber == list_;
        if (rules_.MailClass == 1 && f_.CombineLists) return r.CombinedListNumber == list_;
        return (f_.AepnopsSections ? r.AepnopsListNumber : r.ListNumber) == list_;
    }

    // Stops at the end marker, so records sorted behind it are neither counted nor changed.
    template <class Body>
    void EachRecord(Body body) {
        for (auto& r : ctx_.SortTable->Records) {
            if (IsEndMarker(*r)) break;
            body(*r);
        }
    }

    // In class 0, an automation piece that is not SecondMachinable counts in both a and n, and r
    // contains all of m. In class 2, 200 routed pieces at package level 4 give p = 200 and also a
    // = 200 with PostnetOnEcrLetters, or r = 200 without it. In the other classes a record counts
    // in exactly one tally.
    void Count() {
        EachRecord([&](const Rec& r) {
            if (!Belongs(r)) return;
            const std::int64_t n = Pieces(r);
            const bool empty = RouteEmpty(r);
            if (rules_.MailClass == 0) {
                if (r.Zip >= "ZZZZT") return;
                if (r.AutomationFlag) c_.a += n;
                if (!r.SecondMachinable) c_.n += n;
                if (!r.AutomationFlag && r.SecondMachinable) c_.m += n;
                if (!r.AutomationFlag) c_.r += n;
            } else if (rules_.MailClass == 2) {
                if (r.AutomationFlag && empty) c_.a += n;
                if (f_.PostnetOnEcrLetters && !empty && r.PackageLevel == 4) c_.a += n;
                if (!empty) c_.p += n;
                if (!r.AutomationFlag && empty && r.Zip < "ZZZZT") c_.r += n;
                if (!f_.PostnetOnEcrLetters && !empty && r.PackageLevel == 4) c_.r += n;
            } else {
                if (!empty) c_.p += n;
                else if (r.AutomationFlag) c_.a += n;
                else c_.r += n;
            }
        });
    }

    // V(x): at least the minimum pieces, or more than the minimum pounds.
    bool Volume(std::int64_t x) const {
        // The piece limit is inclusive, the pound limit is not. With limits of 200 pieces and 50
        // pounds, 150 pieces of 0.4 pounds qualify by their 60 pounds, while 125 pieces weigh
        // exactly 50 and fail.
        return x >= rules_.MarketingMinPieces || static_cast<long double>(x) * f_.PieceWeight > rules_.MarketingMinPounds;
    }
    bool PreSortedBlock() const { return !f_.Machinable && rules_.PreSorted; }

    // No minimum applies here: a single piece opens its section, and no record is moved down.
    void Periodicals() {
        s_.AutoSection = c_.a > 0;
        s_.MachinableSection = c_.r > 0 && f_.Machinable;
        s_.PostalRouteSection = c_.p > 0;
        s_.nonautosection = c_.r > 0;
    }

    // The order is a cascade: failed automation pieces, then failed route pieces, join r before r
    // itself is judged. With a minimum of 200 pieces and little weight, a = 120, p = 50 and r = 60
    // end as r = 230, which qualifies.
    void MarketingFlats() {
        const bool block = PreSortedBlock();
        s_.AutoSection = Volume(c_.a) && !block;
        s_.PostalRouteSection = Volume(c_.p) && !block;
        if ((c_.a > 0 && !s_.AutoSection) || block) {
            c_.r += c_.a, c_.a = 0;
            EachRecord([&](Rec& r) {
                if (Belongs(r)) r.AutomationFlag = false;
            });
        }
        if ((c_.p > 0 && !s_.PostalRouteSection) || block) c_.r += c_.p, c_.p = 0;
        s_.nonautosection = c_.r > 0;
        const bool sorted = f_.Automation || f_.Machinable;
        // Leftover pieces need no volume of their own once an automation or route section stands.
        s_.MachinableSection = (sorted && Volume(c_.r)) || (s_.AutoSection && c_.r > 0) ||
                               (s_.PostalRouteSection && c_.r > 0);
        s_.NonMachinableSection = (!sorted && Volume(c_.r)) ||
                                  (s_.PostalRouteSection && c_.r > 0 && !s_.MachinableSection) ||
                                  s_.HeavyMachinableSection;
        s_.ListOK = s_.AutoSection || s_.PostalRouteSection || s_.MachinableSection || s_.NonMachinableSection;
    }

    // The weight variants only refine a section that already has its volume. A route piece
    // weighing exactly l2 is still heavy, and one weighing exactly l1 is neither heavy nor
    // automation compatible.
    void MarketingLetters() {
        const double w = f_.PieceWeight, l1 = rules_.MarketingLetterMaxWeight, l2 = rules_.LetterMaxWeight;
        s_.AutoSection = Volume(c_.a);
        s_.HeavyAutoSection = s_.AutoSection && l1 < w && w < l2;
        s_.ExtraHeavyAutoSection = s_.AutoSection && w > l2;
        s_.PostalRouteSection = Volume(c_.p);
        s_.HeavyPostalRouteSection = s_.PostalRouteSection && l1 < w && w <= l2;
        s_.ExtraHeavyPostalRouteSection = s_.PostalRouteSection && w > l2;
        s_.AutoCompatiblePostalRouteSection = f_.Automation && s_.PostalRouteSection && w < l1;
        if (c_.a > 0 && !s_.AutoSection) {
            c_.r += c_.a, c_.a = 0;
            EachRecord([&](Rec& r) {
                if (r.ListNumber == list_ && r.AutomationFlag && RouteEmpty(r)) r.AutomationFlag = false;
            });
        }
        if (c_.p > 0 && !s_.PostalRouteSection) {
            c_.r += c_.p;
            // Blanking the route makes RouteEmpty true for these records, so later steps see them
            // as unrouted.
            EachRecord([&](Rec& r) {
                if (r.ListNumber == list_ && !RouteEmpty(r)) r.CarrierRoute = "    ";
            });
        }
        s_.nonautosection = c_.r > 0;
        const bool sorted = f_.Automation || f_.Machinable;
        s_.MachinableSection = (sorted && Volume(c_.r)) || s_.AutoSection || s_.PostalRouteSection;
        s_.HeavyMachinableSection = s_.MachinableSection && w > l1;
        s_.NonMachinableSection = (!sorted && Volume(c_.r)) ||
                                  (s_.PostalRouteSection && c_.r > 0 && !s_.MachinableSection) ||
                                  s_.HeavyMachinableSection;
        s_.HeavyNonMachinableSection = s_.NonMachinableSection && w > l1;
        // Non-machinable wins over machinable. With w above l1 and a standing automation section,
        // line by line MachinableSection, HeavyMachinableSection, NonMachinableSection and
        // HeavyNonMachinableSection become true, and then the two machinable flags are cleared.
        // Clearing them earlier would lose the value that the non-machinable test reads.
        if (s_.NonMachinableSection) s_.MachinableSection = s_.HeavyMachinableSection = false;
        s_.ListOK = (s_.AutoSection || s_.PostalRouteSection || s_.MachinableSection || s_.NonMachinableSection) &&
                    !s_.ExtraHeavyAutoSection;
    }

    // The member pointer lets one walk serve both the automation and the machinable flag.
    void ClearListFlag(bool Rec::*flag) {
        EachRecord([&](Rec& r) {
            if (r.ListNumber == list_) r.*flag = false;
        });
    }

    void FirstClassFlats() {
        const std::int64_t min = rules_.FirstClassMinPieces;
        const bool block = PreSortedBlock();
        s_.AutoSection = c_.a >= min;
        if ((c_.a > 0 && !s_.AutoSection) || block) {
            c_.r += c_.a, c_.a = 0;
            ClearListFlag(&Rec::AutomationFlag);
        }
        s_.nonautosection = c_.r >= min;
        s_.PostalRouteSection = false;
        s_.MachinableSection = c_.m >= min;
        if ((c_.m > 0 && !s_.MachinableSection) || block) ClearListFlag(&Rec::Machinable);
        s_.NonMachinableSection = false;
        // MachinableSection needs no test here: m is part of r, so whenever m reaches the minimum,
        // nonautosection is true as well.
        s_.ListOK = s_.AutoSection || s_.nonautosection;
    }

    // Failed automation and machinable pieces both fall into n, which is therefore judged last.
    // With a minimum of 500, a = 300, m = 100 and n = 150 give n = 550, and only the
    // non-machinable section stands.
    void FirstClassLetters() {
        const std::int64_t min = rules_.FirstClassMinPieces;
        s_.AutoSection = c_.a >= min;
        s_.HeavyAutoSection = s_.ExtraHeavyAutoSection = s_.PostalRouteSection = false;
        s_.HeavyPostalRouteSection = s_.ExtraHeavyPostalRouteSection = s_.AutoCompatiblePostalRouteSection = false;
        if (c_.a > 0 && !s_.AutoSection) {
            c_.n += c_.a;
            ClearListFlag(&Rec::AutomationFlag);
        }
        s_.nonautosection = false;
        s_.MachinableSection = c_.m >= min;
        s_.HeavyMachinableSection = false;
        if (c_.m > 0 && !s_.MachinableSection) {
            c_.n += c_.m;
            ClearListFlag(&Rec::Machinable);
        }
        s_.NonMachinableSection = c_.n >= min;
        s_.HeavyNonMachinableSection = false;
        s_.ListOK = s_.AutoSection || s_.MachinableSection || s_.NonMachinableSection;
    }

    TVxPresortContext& ctx_;
    const TVxPostalSortRules& rules_;
    const TVxSortFlags& f_;
    std::int32_t list_;
    TVxPostalSectionRecord& s_;
    Counts c_;
};

}  // namespace

// The evaluation object is temporary; what remains is the section entry and the changed records. A
// second call counts the records as the first one left them.
void EvaluateListSections(TVxPresortContext& ctx, std::int32_t listNumber, bool isLetters) {
    SectionEvaluation(ctx, listNumber).Run(isLetters);
}
