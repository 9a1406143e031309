// The send of a postage statement and what PostalOne! answers to it: the
// statement id, its 26-digit statement number and the total postage due.
#include "edoc/session/EDocText.h"
#include "edoc/session/MXEPIdentifiers.h"
#include "edoc/session/TpdgMXEP.h"

#include "base/VxException.h"

using namespace edoc;

void TpdgMXEP::SubmitStatement(const std::string& listKey, bool badIdFails)
{
    Send("context / ");
    Send("context request ");
    StatementFailed = Send("send ");
    if (StatementFailed || TimedOut) return;
    // An answer with an error records nothing, so the step fails rather than
    // leave the result lists out of step with the statement keys.
    if (Contains(Upper(Get("context /response")), "ERROR")) {
        Log("The statement of list " + listKey + " was answered with an error.");
        StatementFailed = true;
        return;
    }
    const std::string id = ReplyValue(Get("get statementID"), 25);
    std::string number;
    try {
        number = StatementBarcode(id);
    } catch (const EVxException&) {
        Log("Statement id " + id + " is no number: no statement number.");
        if (badIdFails) {
            StatementFailed = true;
            return;
        }
    }
    StatementIDs.push_back(id);
    StatementNumbers.push_back(number);
    std::string amount = ReplyValue(Get("get totalPostageDue"), 25);
    if (amount.size() >= 2 && amount[amount.size() - 2] == '.') amount += "0";
    if (amount.find('.') == std::string::npos) amount += ".00";
    StatementPostage.push_back(amount);
}
