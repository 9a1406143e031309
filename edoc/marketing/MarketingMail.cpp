// The Marketing Mail eDoc run: the Full-Service decisions taken from the
// report lines, the mailing group's opening (retried on server faults) and
// the steps that follow it.
#include "edoc/common/CommonSteps.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>

using namespace edoc;

namespace {

// Drives a Marketing Mail run from the report lines to the postage statements. SendMarketingMail
// settles the Full-Service flags, opens the mailing group and then sends the qualification report,
// the bundle detail, the mail pieces of a Full-Service run and the statements. The order matters
// because later steps read flags and records that earlier ones leave in the session, and a failed
// step ends the run.
bool HasBarcode(const std::string& label) { return !IsWhitespace(Cols(label, 314, 31)); }

}  // namespace

void TpdgMXEP::SendMarketingMail()
{
    SetupGlobals();
    if (NotConnected) return;
    const std::string flags = PostageLines.size() > 1 ? PostageLines[1] : std::string();
    // The scans below leave out the last report line. The test for an empty report keeps size() -
    // 1 from wrapping round to a huge index.
    const std::size_t end = PostageLines.empty() ? 0 : PostageLines.size() - 1;
    ForceFullService = ColChar(flags, 485) == 'Y';
    UseAltContainerNumber = flags.size() >= 460 && ColChar(flags, 460) == 'Y';
    CombinedRun = false;

    // A flag line shorter than 458 columns carries the answer in column 432 instead.
    FullService = ColChar(flags, flags.size() < 458 ? 432 : 458) == 'Y';
    if (FullService) {
        // Forcing skips only the search for a sort line with a positive count; a label with a
        // barcode or an 'N' in column 8 is needed either way.
        bool counted = ForceFullService;
        for (std::size_t i = 0; i < end && !counted; ++i)
            counted = IsSortLine(PostageLines[i]) && ColInt(PostageLines[i], 568, 6) > 0;
        FullService = counted && std::any_of(LabelLines.begin(), LabelLines.end(), [](const std::string& label) {
                          return HasBarcode(label) || ColChar(label, 8) == 'N';
                      });
    }
    // all_of is true for an empty list, but FullService already proves that there is at least one
    // label.
    AllPiecesFullService = FullService && std::all_of(LabelLines.begin(), LabelLines.end(), HasBarcode);
    for (std::size_t i = 0; i < end && AllPiecesFullService; ++i)
        if (IsSortLine(PostageLines[i]) && ColChar(PostageLines[i], 818) != 'T') AllPiecesFullService = false;

    BundleFailed = ContainerBundleFailed = false;
    OpenErrorCount = 0;
    do {
        OpenMarketingMailingGroup();
    } while (OpenFailed && SoapFault && OpenErrorCount < 25);
    InOpenRequest = false;
    if (OpenFailed || TimedOut || MailingGroupID.empty()) return;

    SendMarketingQualificationReport();
    if (QualificationFailed) return;
    SendMarketingBundleDetail();
    if (BundleFailed) return;
    if (FullService) SendMarketingMailPieces();
    if (MailPieceFailed) return;
    SendMarketingPostageStatement();
}

void TpdgMXEP::SendMarketingBundleDetail()
{
    BundleFailed = false;
    SendBundleDetail(*this, TEDocClass::Marketing);
}

void TpdgMXEP::SendMarketingMailPieces()
{
    SendMailPieces(*this, TEDocClass::Marketing);
}
