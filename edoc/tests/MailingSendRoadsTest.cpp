// The roads that open or close mailing groups at PostalOne!: every call of
// the eDoc session's group steps (SendPeriodicals, SendMarketingMail,
// CancelPeriodicals, CancelMarketingMail, CancelByCustomerGroup) in the
// product sources is one that a mailing's send or cancel makes under the
// mailing's hold (TMailingSendHold, which SubmitMailing and CancelMailing
// take before they read the mailing), or one of the exceptions below,
// which touch no mailing of a list; each entry names the one call it allows
// and why. A send or cancel added next year that skips the hold fails here,
// named by file and line.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vxtest::TAllowed;

namespace {

constexpr const char* kSendUnderHold =
    "SendGroups: step 12 of SubmitMailing, reached only from it, after it took the mailing's hold";
constexpr const char* kCloseUnderHold =
    "CloseRecordedGroup: the groups a send recorded, closed by CancelSentGroups (SubmitMailing's failed send, "
    "WithdrawInterruptedGroups) or by CancelMailing, each after it took the mailing's hold";

// The group steps a mailing's send or cancel takes under its hold.
const TAllowed kUnderHold[] = {
    {"edoc/submission/MailingSubmission.cpp", "d_.SendMarketingMail()", kSendUnderHold},
    {"edoc/submission/MailingSubmission.cpp", "d_.SendPeriodicals()", kSendUnderHold},
    {"edoc/submission/MailingSubmission.cpp", "d_.CancelByCustomerGroup()", kCloseUnderHold},
    {"edoc/submission/MailingSubmission.cpp", "d_.CancelMarketingMail()", kCloseUnderHold},
    {"edoc/submission/MailingSubmission.cpp", "d_.CancelPeriodicals()", kCloseUnderHold},
};

// The group steps that touch no mailing of a list.
const TAllowed kNoMailing[] = {
    {"edoc/submission/MailingCancellation.cpp", "d_.CancelPeriodicals()",
     "ManualCancel (\"Special PostalOne! Cancel\", support modes): closes the group whose ids the user types and "
     "stores nothing in the list"},
    {"tools/edoc-send/main.cpp", "d.SendPeriodicals()",
     "edoc-send sends statistics read from files under a customer group id of its own: no list, no mailing"},
    {"tools/edoc-send/main.cpp", "d.SendMarketingMail()",
     "edoc-send sends statistics read from files under a customer group id of its own: no list, no mailing"},
};

const std::set<std::string> kGroupSteps = {"SendPeriodicals", "SendMarketingMail", "CancelPeriodicals",
                                           "CancelMarketingMail", "CancelByCustomerGroup"};

struct TScan {
    int Roads = 0, UnderHold = 0;
    vxtest::TRoadsVerdict Verdict;
};

TScan ScanGroupRoads(const fs::path& root)
{
    std::vector<vxtest::TRoad> roads;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Python() || source.Sql()) continue;
        const bool header = file.size() > 2 && file.compare(file.size() - 2, 2, ".h") == 0;
        for (const vxtest::TCall& call : source.Calls()) {
            // A call on a session, or a step of the session calling another
            // (a declaration in a header is neither).
            if (call.Construction || !kGroupSteps.count(call.Name) || (call.Receiver.empty() && header)) continue;
            roads.push_back({file, call.Line, (call.Receiver.empty() ? "" : call.Receiver + ".") + call.Text,
                             "opens or closes mailing groups at PostalOne! outside a mailing's hold"});
        }
    }
    std::vector<TAllowed> allowed(std::begin(kUnderHold), std::end(kUnderHold));
    allowed.insert(allowed.end(), std::begin(kNoMailing), std::end(kNoMailing));
    TScan scan;
    scan.Roads = static_cast<int>(roads.size());
    scan.Verdict = vxtest::JudgeRoads(roads, allowed);
    scan.UnderHold = vxtest::JudgeRoads(roads, kUnderHold).Allowed;
    return scan;
}

}  // namespace

TEST(MailingSendRoads, EveryGroupAMailingOpensOrClosesIsUnderItsHold)
{
    const TScan scan = ScanGroupRoads(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "send or cancel a mailing through SubmitMailing or CancelMailing (TMailingSendHold), or name the call "
           "in the allow list with its reason";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "allow entries that name nothing any more";
    std::printf("mailing group roads: %d found, %d under the mailing's hold\n", scan.Roads, scan.UnderHold);
    EXPECT_EQ(scan.Verdict.Allowed, scan.Roads);
}

TEST(MailingSendRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        {"edoc/submission/MailingGrid.cpp", "void SendUnheld(TpdgMXEP& d) { d.SendPeriodicals(); }"},
        {"edoc/submission/MailingGrid.cpp", "void CancelUnheld(TpdgMXEP* d) { d->CancelByCustomerGroup(); }"},
        {"shell/verbs/TPfmMainAutomation.cpp", "void CancelFromAVerb() { pdgMXEP().CancelMarketingMail(); }"},
        {"edoc/periodicals/PeriodicalRun.cpp", "void TpdgMXEP::ResendAll() { SendMarketingMail(); }"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanGroupRoads(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
}
