// The list validation for eDoc: every setting an eDoc needs, checked before
// anything is sent. Each item is one row of a table: the keys it reads, when
// it fails, the text the user reads, and which fix it calls for.
#include "edoc/account/TPdgConfigPostalOne.h"

#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/VxMainConfig.h"

#include <QLabel>

#include <functional>

namespace {

// The fix of an item picks the closing advice: fxDialog leads to the account dialog, fxPeriodical
// and fxMarketing to their tabs of the list configuration, and fxNone adds no advice. The values
// index the fixes array in ValidateListConfiguration, so a new one needs a longer array there.
enum TFix { fxDialog, fxPeriodical, fxMarketing, fxNone };

// Reads keys; with a logger, a blank key is logged as missing.
class TKeyReader {
public:
    // The logger is borrowed and may be null; Missing then still answers but logs nothing.
    explicit TKeyReader(TvxLogger* logger) : logger_(logger) {}
    // Trimmed, so a value made of blanks counts as empty in the checks built on this.
    std::string Text(const std::string& key) const { return Trim(GetConfigString(key)); }
    bool On(const std::string& key) const { return GetConfigBool(key); }
    int Int(const std::string& key) const { return GetConfigInt(key); }
    // Asking has a side effect, the log entry. Conditions that use Missing therefore put their
    // guard first, so that && skips the entry when the item does not apply.
    bool Missing(const std::string& key) const
    {
        if (!Text(key).empty()) return false;
        if (logger_) logger_->Warning(key + " is missing.");
        return true;
    }
    // The silent counterpart of Missing, for a key whose absence is no error in itself.
    bool Present(const std::string& key) const { return !Text(key).empty(); }
    // A phone that is there but has not ten digits.
    bool BadPhone(const std::string& key) const
    {
        // A blank phone passes here because Missing reports it in a row of its own, so one phone
        // gives at most one of the two messages. "(555) 010-0100" has ten digits and passes; with
        // a leading 1 it has eleven and fails.
        const std::string text = Text(key);
        return !text.empty() && DigitsOnly(text).size() != 10;
    }
    // Counts the blank ones among Line1 to Line4 of a contact, giving 0 to 4. The contact comes
    // without a trailing dot, as the dot is put in here.
    int BlankLines(const std::string& contact) const
    {
        int blank = 0;
        for (int i = 1; i <= 4; ++i) blank += Text(contact + ".Line" + std::to_string(i)).empty() ? 1 : 0;
        return blank;
    }
    // The By/For CRIDs differ, or are sent even when the same.
    bool SendsByFor(const std::string& first, const std::string& second, const std::string& sendSameKey) const
    {
        // A blank CRID on either side means there is no pair to send. "100" and "200" give true;
        // "100" twice gives true only with the sendSameKey setting on. ByFor in the dialog follows
        // the same rule for its labels, so change both together.
        const std::string a = Text(first), b = Text(second);
        return !a.empty() && !b.empty() && (a != b || On(sendSameKey));
    }

private:
    TvxLogger* logger_;
};

struct TCheck {
    // True means the item is wrong. The reader comes in as an argument, so the tables do not
    // depend on whether there is a logger.
    std::function<bool(const TKeyReader&)> fails;
    // A bare pointer that owns nothing. It has to point at a literal or into a static array,
    // because the table is returned by value and outlives the function that built it.
    const char* text;
    TFix fix;
};

const std::string kPerContact = " on the Contact Information dialog invoked from the Periodical Mail tab under File | Configure List.";
const std::string kStdContact = " on the Contact Information dialog invoked from the Marketing Mail tab under File | Configure List.";

// Periodicals items.
std::vector<TCheck> PeriodicalChecks()
{
    // Static, so the lambdas can use the prefixes without capturing them, and the prefixes still
    // exist when the checks run after the return.
    static const std::string pub = "List.Publication.", agent = "List.Publication.MailerOrPrinter.";
    // The key is copied into the returned lambda, since the key expressions in the table are
    // temporaries.
    auto missing = [](std::string key) { return [key](const TKeyReader& r) { return r.Missing(key); }; };
    // The agent's address matters once an agent is named. Present comes first, so a list without
    // an agent neither fails nor logs these keys.
    auto agentMissing = [](std::string key) {
        return [key](const TKeyReader& r) { return r.Present(agent + "Name") && r.Missing(key); };
    };
    // The rows below take these texts by index, so a text inserted in the middle shifts the later
    // ones. The array is static because the rows point into its strings.
    static const std::string t[] = {
        "The Publication Name is missing from the Periodical Mail tab under File | Configure List.",
        "The USPS Publication Number is missing from the Periodical Mail tab under File | Configure List.",
        "The Person's Name is missing from the Publisher tab" + kPerContact,
        "The Address Line 1 is missing from the Publisher tab" + kPerContact,
        "The City is missing from the Publisher tab" + kPerContact,
        "The State is missing from the Publisher tab" + kPerContact,
        "The ZIP is missing from the Publisher tab" + kPerContact,
        "The Person's Name is missing from the Owner or Agent tab" + kPerContact,
        "The Person's Name is missing from the Form 3541 Contact tab" + kPerContact,
        "The Phone Number is missing from the Form 3541 Contact tab" + kPerContact,
        "The Phone Number on the Form 3541 Contact tab on the Contact Information dialog invoked from the Periodical "
        "Mail tab under File | Configure List must have 10 digits",
        "You are providing a Mailing Agent CRID without also providing the Mailing Agent's name on the Mailing Agent "
        "tab" + kPerContact,
        "The Address Line 1 is missing from the Mailing Agent tab" + kPerContact,
        "The City is missing from the Mailing Agent tab" + kPerContact,
        "The State is missing from the Mailing Agent tab" + kPerContact,
        "The ZIP is missing from the Mailing Agent tab" + kPerContact,
        "You have chosen to receive Full-Service ACS without being configured to send a CRID indicating who your "
        "Periodical mailing is for.",
        "A Shared List Rank choice is missing for the Shared Periodical Mail Mailer ID.",
        "The Periodical Pending Permit Number is missing from the General tab under File | Configure List.",
        "The Periodical Pending Permit ZIP+4 is missing from the General tab under File | Configure List.",
    };
    // The checks run in this order, which is also the order of the messages the user reads.
    return {
        {missing(pub + "Name"), t[0].c_str(), fxPeriodical},
        {missing(pub + "Number"), t[1].c_str(), fxPeriodical},
        {missing(pub + "Publisher.Name"), t[2].c_str(), fxPeriodical},
        {missing(pub + "Publisher.Address.Line1"), t[3].c_str(), fxPeriodical},
        {missing(pub + "Publisher.Address.City"), t[4].c_str(), fxPeriodical},
        {missing(pub + "Publisher.Address.State"), t[5].c_str(), fxPeriodical},
        {missing(pub + "Publisher.Address.ZIP"), t[6].c_str(), fxPeriodical},
        {missing(pub + "OwnerOrNewsAgent.Name"), t[7].c_str(), fxPeriodical},
        {missing(pub + "PostageStatementContact.Name"), t[8].c_str(), fxPeriodical},
        {missing(pub + "PostageStatementContact.Phone"), t[9].c_str(), fxPeriodical},
        {[](const TKeyReader& r) { return r.BadPhone(pub + "PostageStatementContact.Phone"); }, t[10].c_str(),
         fxPeriodical},
        {[](const TKeyReader& r) { return r.Present(agent + "Number") && r.Missing(agent + "Name"); }, t[11].c_str(),
         fxPeriodical},
        {agentMissing(agent + "Address.Line1"), t[12].c_str(), fxPeriodical},
        {agentMissing(agent + "Address.City"), t[13].c_str(), fxPeriodical},
        {agentMissing(agent + "Address.State"), t[14].c_str(), fxPeriodical},
        {agentMissing(agent + "Address.ZIP"), t[15].c_str(), fxPeriodical},
        {[](const TKeyReader& r) {
             // Fails when Full-Service and ACS are both on while the publisher and agent CRIDs
             // would not go out as a pair, for example with the agent's CRID blank, or with equal
             // CRIDs and the send-same setting off.
             return r.On("List.MailXML.Periodical.UseFullService") &&
                    r.On("List.PostalSort.Periodical.IntelligentMail.UseFullServiceACS") &&
                    !r.SendsByFor(pub + "Publisher.USPSCustomerNumber", agent + "Number",
                                  "List.MailXML.Periodical.SendByForWithSameCRIDs");
         },
         t[16].c_str(), fxDialog},
        {[](const TKeyReader& r) {
             // The stored rank counts from zero, 0 for the 1st list and 9 for the 10th. The blank
             // choice is saved as -1, so it fails here once the Mailer ID is marked as shared.
             const int rank = r.Int("List.MailXML.Periodical.SerialRank");
             return r.On("List.MailXML.Periodical.SharedMailerID") && (rank < 0 || rank > 9);
         },
         t[17].c_str(), fxDialog},
        {[](const TKeyReader& r) {
             // The pending permit matters only while it is enabled; testing that first also keeps
             // Missing from logging a key nobody needs.
             return r.On("List.PostalSort.Periodical.Pending.Enabled") &&
                    r.Missing("List.PostalSort.Periodical.Pending.PermitNumber");
         },
         t[18].c_str(), fxPeriodical},
        {[](const TKeyReader& r) {
             return r.On("List.PostalSort.Periodical.Pending.Enabled") &&
                    r.Missing("List.PostalSort.Periodical.Pending.PermitZipPlus4");
         },
         t[19].c_str(), fxPeriodical},
    };
}

// Marketing Mail items.
std::vector<TCheck> MarketingChecks()
{
    // Static for the same reason as the prefixes in PeriodicalChecks.
    static const std::string s = "List.PostalSort.Standard.";
    static const std::string t[] = {
        "The USPS Permit Number is missing from the Marketing Mail tab under File | Configure List.",
        "Line information is missing from the Permit Holder tab" + kStdContact,
        "Phone information is missing from the Permit Holder tab" + kStdContact,
        "The Phone Number on the Permit Holder tab on the Contact Information dialog invoked from the Marketing Mail "
        "tab under File | Configure List must have 10 digits",
        "Line information is missing from the Mailing Agent tab" + kStdContact,
        "Phone information is missing from the Mailing Agent tab" + kStdContact,
        "The Phone Number on the Mailing Agent tab on the Contact Information dialog invoked from the Marketing Mail "
        "tab under File | Configure List must have 10 digits",
        "Line information is missing from the List Owner tab" + kStdContact,
        "Name information is missing from the Signed By tab" + kStdContact,
        "Phone information is missing from the Signed By tab" + kStdContact,
        "The Phone Number on the Signed By tab on the Contact Information dialog invoked from the Marketing Mail tab "
        "under File | Configure List must have 10 digits",
        "A Shared List Rank choice is missing for the Shared Marketing Mail Mailer ID.",
    };
    // Three or four blank lines fail for the permit holder and the mailing agent, so at least two
    // of the four must be filled: two filled lines leave 2 blank and pass, one leaves 3 and fails.
    return {
        {[](const TKeyReader& r) { return r.Missing(s + "PermitNumber"); }, t[0].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.BlankLines(s + "PermitHolder") >= 3; }, t[1].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.Missing(s + "PermitHolder.Phone"); }, t[2].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.BadPhone(s + "PermitHolder.Phone"); }, t[3].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.BlankLines(s + "MailingAgent") >= 3; }, t[4].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.Missing(s + "MailingAgent.Phone"); }, t[5].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.BadPhone(s + "MailingAgent.Phone"); }, t[6].c_str(), fxMarketing},
        // All four blank means no list owner.
        {[](const TKeyReader& r) { return r.BlankLines(s + "ListOwner") == 3; }, t[7].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.Missing(s + "SignedBy.Name"); }, t[8].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.Missing(s + "SignedBy.Phone"); }, t[9].c_str(), fxMarketing},
        {[](const TKeyReader& r) { return r.BadPhone(s + "SignedBy.Phone"); }, t[10].c_str(), fxMarketing},
        {[](const TKeyReader& r) {
             // The same zero-based rank as for Periodicals: 0 to 9 pass, the -1 of the blank
             // choice does not.
             const int rank = r.Int("List.MailXML.Standard.SerialRank");
             return r.On("List.MailXML.Standard.SharedMailerID") && (rank < 0 || rank > 9);
         },
         t[11].c_str(), fxDialog},
    };
}

// Items of a list with both classes, validated together.
std::vector<TCheck> CrossClassChecks()
{
    static const std::string per = "List.PostalSort.Periodical.IntelligentMail.MailerID",
                             std_ = "List.PostalSort.Standard.IntelligentMail.MailerID";
    auto sameMailerId = [](const TKeyReader& r) { return r.Text(per) == r.Text(std_); };
    auto bothShared = [](const TKeyReader& r) {
        return r.On("List.MailXML.Periodical.SharedMailerID") && r.On("List.MailXML.Standard.SharedMailerID");
    };
    // The first two rows exclude each other, as one needs bothShared to be false and the other
    // needs it to be true. [=] copies the two helpers, which are locals and gone by the time the
    // checks run.
    return {
        {[=](const TKeyReader& r) { return sameMailerId(r) && !bothShared(r); },
         "When both mailing types use the same Mailer ID, both must be flagged as Shared.", fxDialog},
        {[=](const TKeyReader& r) {
             // Lists sharing one Mailer ID are told apart by rank: ranks 0 and 1 pass, 0 and 0
             // fail.
             return bothShared(r) && sameMailerId(r) &&
                    r.Int("List.MailXML.Periodical.SerialRank") == r.Int("List.MailXML.Standard.SerialRank");
         },
         "When both mailing types Share the same Mailer ID, their ranks must differ.", fxDialog},
        {[](const TKeyReader& r) {
             return r.On("List.MailXML.Standard.UseFullService") &&
                    r.On("List.PostalSort.Standard.IntelligentMail.UseFullServiceACS") &&
                    !r.SendsByFor("List.PostalSort.Standard.PermitHolder.USPSCustomerNumber",
                                  "List.PostalSort.Standard.MailingAgent.USPSCustomerNumber",
                                  "List.MailXML.Standard.SendByForWithSameCRIDs");
         },
         "You have chosen to receive Full-Service ACS without being configured to send a CRID indicating who your "
         "Marketing Mail mailing is for.",
         fxDialog},
    };
}

// The closing advice puts the tab name between these two pieces.
const char* const kEditClosing = "Then click the [File] menu followed by the [Configure List] menu item, then click on the ";
const char* const kEditClosingEnd = "there, then click the [Apply] button. Then click the [Contact Information] button "
                                    "and make any needed corrections there.";

}  // namespace

// Gathers messages from the account entries, the POE key and the tables that fit, and returns true
// when there are none. A mailClass of 0 asks for both classes, 1 for Periodicals and 2 for
// Marketing Mail; a class the list does not have is left out either way.
bool TPdgConfigPostalOne::ValidateListConfiguration(unsigned char mailClass, bool showMessage, bool reprintHint,
                                                    TvxLogger* logger)
{
    // Reloads the form from the saved settings, so a caller with edits in the controls has to save
    // first. The reload also sets the required flags that the entry loop reads.
    LoadSettings();
    const TKeyReader keys(logger);
    // Type 1 is Periodicals and type 2 Marketing Mail. A shopper type above 0 counts as Marketing
    // Mail too, so type 1 with a shopper gives both, the one case in which the cross-class checks
    // can run.
    const bool periodical = keys.Int("List.Newspaper.Type") == 1;
    const bool marketing = keys.Int("List.Newspaper.Type") == 2 || keys.Int("List.Shopper.Type") > 0;
    std::vector<std::string> lines;
    bool fixes[4] = {false, false, false, false};
    // Puts a blank line between one item and the next, and none before the first.
    auto add = [&](const std::string& text, TFix fix) {
        if (!lines.empty()) lines.emplace_back();
        lines.push_back(text);
        fixes[fix] = true;
    };

    // The account entries.
    for (size_t i = 0; i < SettingEntries.size(); ++i) {
        const TPostalOneSettingEntry& e = SettingEntries[i];
        // Kind 0 belongs to the account and applies in every run. With mailClass 1 the entries of
        // kind 2 drop out, and with 2 those of kind 1.
        const bool applies = e.MailKind == 0 || (e.MailKind == 1 && periodical && mailClass != 2) ||
                             (e.MailKind == 2 && marketing && mailClass != 1);
        if (!applies || e.Key.empty()) continue;
        std::vector<std::string> found;
        // Index 1 is the password. Its box shows a mask and its stored value is encrypted, so its
        // messages do not quote the value as those of the other entries do.
        if (i == 1) {
            if (!Label12->isHidden()) found.push_back(e.Title + " has a bad value.");
            else if (Trim(vxui::FromQt(e.Control->text())).empty()) found.push_back(e.Title + " is missing.");
        } else {
            // The cast is not checked at run time, so the Control of an entry other than the
            // password must derive from VxDataAwareEdit.
            auto* edit = static_cast<VxDataAwareEdit*>(e.Control);
            const bool blank = Trim(edit->GetText()).empty();
            // An invalid entry is reported when it is required or when it holds something: an
            // optional CRID left blank passes, an optional one with a bad value does not.
            if (!edit->GetValid() && (edit->GetRequired() || !blank))
                found.push_back(blank ? e.Title + " is missing." : e.Title + " has a bad value: \"" + e.StoredValue + "\".");
        }
        // These come out as a block of lines without the spacing of add, and are logged by message
        // and not by key.
        for (const std::string& text : found) {
            lines.push_back(text);
            if (logger) logger->Warning(text);
        }
        if (!found.empty() && !(i == 1 && Label12->isHidden())) fixes[fxDialog] = true;
    }

    // The POE drop site key, for every class.
    if (keys.Missing("List.PostalSort.POE.LocaleKey")) {
        // The key sits on the General tab, which has no closing advice of its own, hence fxNone.
        add("The Original Post Office of Entry (POE) Non-DDU Drop Site Key is missing from the General tab under File "
            "| Configure List.",
            fxNone);
        for (const char* line :
             {"", "Use the Locate button to fill in the default value, which is based on your POE ZIP+4.", "",
              "If you use Alternate Mail Entry Points, you need to check them all for a possible need to do the same "
              "for them.",
              ""})
            lines.emplace_back(line);
        if (reprintHint)
            lines.emplace_back("After all of the missing values have been filled in using the appropriate Locate "
                               "buttons, reprint your postage report from the Current Reports tab before "
                               "re-submitting your eDoc.");
        if (periodical) fixes[fxPeriodical] = true;
        if (marketing) fixes[fxMarketing] = true;
    }

    auto run = [&](const std::vector<TCheck>& checks) {
        for (const TCheck& c : checks)
            if (c.fails(keys)) add(c.text, c.fix);
    };
    // A request for one class skips the table of the other, and the cross-class table needs a
    // request for both.
    if (periodical && mailClass != 2) run(PeriodicalChecks());
    if (marketing && mailClass != 1) run(MarketingChecks());
    if (periodical && marketing && mailClass == 0) run(CrossClassChecks());

    // Cleared before the early return, so a run without findings leaves no messages from an
    // earlier one.
    LastValidationLines.clear();
    if (lines.empty()) return true;

    std::string closing = "To correct the missing or incorrect list information, click the [Ignore] button on this dialog. ";
    // The advice depends on where the user stands. When this dialog is not on screen, the text
    // speaks of it as appearing next; when it is, the text sends the user back to it.
    if (!isVisible()) {
        if (fixes[fxDialog]) {
            closing += "Then correct any errors that are present in the Configure PostalOne! Account dialog that will "
                       "appear next and click the [OK] button. Or click the [Cancel] button to stop trying to "
                       "communicate with PostalOne!.";
            fixes[fxPeriodical] = false;
        } else if (fixes[fxPeriodical]) {
            closing += "Then click the [Cancel] button on the Configure PostalOne! Account dialog. ";
        }
    } else if (fixes[fxDialog]) {
        closing += "Then return to the Configure PostalOne! dialog to correct any errors that are present there and "
                   "click the [OK] button. ";
    }
    if (fixes[fxPeriodical])
        closing += std::string(kEditClosing) + "[Periodical Mail] tab. Make any needed corrections " + kEditClosingEnd;
    if (fixes[fxMarketing])
        closing += std::string(kEditClosing) + "[Marketing Mail] tab. Make any needed corrections " + kEditClosingEnd;
    // The stored lines include the closing, so a caller that turned the message box off can still
    // show the same text.
    lines.emplace_back();
    lines.push_back(closing);
    LastValidationLines = lines;
    if (showMessage) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbIgnore, this);
    }
    return false;
}

void TPdgConfigPostalOne::ValidateAll(TvxLogger* logger)
{
    // Checks both classes with the message box on. The result is dropped; LastValidationLines
    // keeps the text.
    ValidateListConfiguration(0, true, false, logger);
}
