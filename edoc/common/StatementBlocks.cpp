// The blocks that close a postage statement request of either class: who
// certifies it, the containers of the group and its document version.
#include "edoc/common/CommonSteps.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"

namespace edoc {

void SendStatementClosingBlocks(TpdgMXEP& d, const std::string& root, const TGroupCounts& counts,
                                const std::string& version)
{
    d.Send("context " + root + "/certificationData");
    d.Send("set contactName = " + d.ContactName);
    d.Send("set phoneAreaCode = " + d.PhoneAreaCode);
    d.Send("set phonePrefix = " + d.PhonePrefix);
    d.Send("set phoneLast4 = " + d.PhoneLast4);
    d.Send("context " + root + "/containerCount");
    d.Send("set otherType = " + std::to_string(counts.Others));
    d.Send("set pallets = " + std::to_string(counts.Pallets));
    d.Send("set sacks = " + std::to_string(counts.Sacks));
    d.Send("set trays1Mm = 0");
    d.Send("set trays2Emm = 0");
    d.Send("set trays2Mm = 0");
    d.Send("set traysFlat = " + std::to_string(counts.FlatTrays));
    d.Send("context " + root + "/documentVersionData");
    d.Send("Add 0");
    d.Send("Context 0");
    d.Send("set versionID = " + ColsTrim(version, 1, 10));
    d.Send("set versionName = " + ColsTrim(version, 11, 35));
    d.Send("set PieceWeight = " + ColsTrim(version, 46, 10));
}

}  // namespace edoc
