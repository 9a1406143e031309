// The Marketing Mail mailing group: its opening (with the post office of
// mailing and the permit the sort found), its cancel and its close.
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxStrUtil.h"

using namespace edoc;

namespace {

// Opens, closes and cancels the mailing group of a Marketing Mail run. Opening may first replace
// the post office ZIP, its locale key and the permit number in the session with those in the
// report lines, and it evens out column 818 of the sort lines for the steps that read it later.
// The request then goes out with the resulting ZIP. Cancelling sets up the session's globals first
// and closes the group only when there is a connection. A report line past the end reads as an
// empty string, so a short report needs no check of its own.
const std::string& LineAt(const TEDocLines& lines, std::size_t index)
{
    static const std::string none;
    return index < lines.size() ? lines[index] : none;
}

}  // namespace

void TpdgMXEP::OpenMarketingMailingGroup()
{
    LogBanner("Marketing Mail Open Mailing Group Request");
    const std::string& flags = LineAt(PostageLines, 1);
    // The post office of mailing and the permit are those the sort found.
    if (!TestSite && !UsePreProduction && !PostageLines.empty() && MailClass == 'S') {
        const std::string& first = FirstLineOf(PostageLines, '?');
        if (!first.empty()) {
            PostOfficeZip = ColsTrim(first, 704, 5);
            if (PostOfficeZip != Cols(flags, 7, 5)) {
                auto office = std::find_if(PostageLines.begin(), PostageLines.end(), IsEntryLine);
                // The scan starts at the first entry line and ends at the first line of another
                // kind. Without a match for the ZIP, the permit number and locale key keep their
                // earlier values.
                for (; office != PostageLines.end() && IsEntryLine(*office); ++office) {
                    if (Cols(*office, 84, 5) != PostOfficeZip) continue;
                    const std::string locale = ColsTrim(*office, 253, 6);
                    if (!locale.empty()) PostOfficeLocaleKey = locale;
                    PermitNumber = ColsTrim(*office, 260, 7);
                    // Column 89 is skipped: "12345-6789" from column 84 on gives "123456789".
                    PermitZip4 = ColsTrim(*office, 84, 5) + ColsTrim(*office, 90, 4);
                    // The order counts: the context commands must come before the values they
                    // receive, and the last one returns to the root.
                    for (const std::string& command :
                         {std::string("context /global"), std::string("context permitPublicationData"),
                          "set permitNumber = " + PermitNumber, "set permitType = " + PermitType,
                          "set permitZip4 = " + PermitZip4, std::string("set permitPaymentAccountNumber = "),
                          std::string("context /")})
                        Send(command);
                    break;
                }
            } else {
                const std::string& statement = FirstLineOf(PostageLines, '9');
                const std::string locale = ColsTrim(statement, 689, 6);
                if (!locale.empty()) PostOfficeLocaleKey = locale;
                PermitNumber = ColsTrim(statement, 9, 7);
            }
        }
    }
    // Every sort-table line reaches column 818, which is 'T', 'F' or blank.
    for (std::string& line : PostageLines) {
        if (!IsSortLine(line)) continue;
        if (line.size() < 818) line.resize(820, ' ');
        // The statements test this column for a blank, so a value other than 'T' or 'F' must not
        // stay in it.
        if (line[817] != 'T' && line[817] != 'F') line[817] = ' ';
    }
    CustomerDescription = CustomerDescription.substr(0, 50);
    SendOpenMailingGroupRequest(MailingFacility, PostOfficeZip);
}

void TpdgMXEP::CloseMarketingMailingGroup()
{
    CloseMailingGroup("Marketing Mail");
}

void TpdgMXEP::CancelMarketingMail()
{
    SetupGlobals();
    if (!NotConnected) CloseMarketingMailingGroup();
}
