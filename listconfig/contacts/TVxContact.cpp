/*
 * Moves contact records between memory and a keyed configuration, using tables that pair each key
 * with an accessor for the string or integer it fills. Loading and saving walk the same tables, so
 * one row serves both directions, and a field without a row takes no part in either. Text and
 * integers have tables of their own because they travel through different callbacks. The equality
 * tests don't use the tables: they compare whole records through tied references, including fields
 * that have no key. The Mailer ID check stands apart and works on a single value.
 */
#include "listconfig/contacts/TVxContact.h"

#include <tuple>

namespace {

// Ties all fields of the contact and its address into a tuple of const references, so nothing is
// copied and the tuple must not outlive the contact. A field added to the struct has to be added
// here too, or ContactsEqual will not notice a difference in it.
auto Fields(const TVxContact& c)
{
    const auto& a = c.Address;
    return std::tie(c.Name, a.Firm, a.Line1, a.Line2, a.City, a.State, a.ZIP, a.CassID, a.CassStatus, a.CountyCode,
                    c.email, c.Phone, c.USPSCapsNumber, c.USPSCustomerNumber, c.MailerID);
}

// Overload picked by the argument type. This address has four free lines in place of firm, city,
// state and ZIP, and no integers.
auto Fields(const TVxAltContact& c)
{
    const auto& a = c.Address;
    return std::tie(c.Name, a.Line1, a.Line2, a.Line3, a.Line4, c.Phone, c.USPSCapsNumber, c.USPSCustomerNumber,
                    c.MailerID);
}

// One text field of a set of records and its key.
template <class Records>
struct TTextKey {
    const char* key;
    std::string& (*field)(Records&);
};

// Integer counterpart of the text row. It is a separate type because its accessor returns int& and
// its values go through readInteger and writeInteger.
template <class Records>
struct TIntegerKey {
    const char* key;
    int& (*field)(Records&);
};

using TPeriodicalText = TTextKey<TPeriodicalContacts>;
using TMarketingText = TTextKey<TMarketingContacts>;

// A lambda without captures converts to the plain function pointer held in a row. It returns a
// reference, so the same accessor is the target of a load and the source of a save, and the path
// may run through nested members such as publisher.Address.ZIP.
#define VX_FIELD(Records, path) [](Records& r) -> std::string& { return r.path; }
#define VX_PERIODICAL(key, path) TPeriodicalText {key, VX_FIELD(TPeriodicalContacts, path)}
#define VX_MARKETING(key, path) TMarketingText {key, VX_FIELD(TMarketingContacts, path)}

// Keys reach the callbacks exactly as spelt here, so keep the mixed casing: the publication's own
// address uses line1 and zip where the publisher's uses Line1 and ZIP. The publisher's MailerID is
// kept under List.PostalSort, apart from its other keys.
const TPeriodicalText kPeriodicalText[] = {
    VX_PERIODICAL("List.Publication.OwnerOrNewsAgent.Name", ownerOrAgent.Name),
    VX_PERIODICAL("List.Publication.Publisher.Name", publisher.Name),
    VX_PERIODICAL("List.Publication.Publisher.Address.Firm", publisher.Address.Firm),
    VX_PERIODICAL("List.Publication.Publisher.Address.Line1", publisher.Address.Line1),
    VX_PERIODICAL("List.Publication.Publisher.Address.Line2", publisher.Address.Line2),
    VX_PERIODICAL("List.Publication.Publisher.Address.City", publisher.Address.City),
    VX_PERIODICAL("List.Publication.Publisher.Address.State", publisher.Address.State),
    VX_PERIODICAL("List.Publication.Publisher.Address.ZIP", publisher.Address.ZIP),
    VX_PERIODICAL("List.Publication.Publisher.email", publisher.email),
    VX_PERIODICAL("List.Publication.Publisher.Phone", publisher.Phone),
    VX_PERIODICAL("List.Publication.Publisher.USPSCapsNumber", publisher.USPSCapsNumber),
    VX_PERIODICAL("List.Publication.Publisher.USPSCustomerNumber", publisher.USPSCustomerNumber),
    VX_PERIODICAL("List.PostalSort.Periodical.IntelligentMail.MailerID", publisher.MailerID),
    VX_PERIODICAL("List.Publication.PostageStatementContact.Name", form3541.Name),
    VX_PERIODICAL("List.Publication.PostageStatementContact.email", form3541.email),
    VX_PERIODICAL("List.Publication.PostageStatementContact.Phone", form3541.Phone),
    VX_PERIODICAL("List.Publication.Name", publication.Name),
    VX_PERIODICAL("List.Publication.Address.line1", publication.Address.Line1),
    VX_PERIODICAL("List.Publication.Address.line2", publication.Address.Line2),
    VX_PERIODICAL("List.Publication.Address.city", publication.Address.City),
    VX_PERIODICAL("List.Publication.Address.state", publication.Address.State),
    VX_PERIODICAL("List.Publication.Address.zip", publication.Address.ZIP),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.Name", mailingAgent.Name),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.Address.Line1", mailingAgent.Address.Line1),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.Address.Line2", mailingAgent.Address.Line2),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.Address.City", mailingAgent.Address.City),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.Address.State", mailingAgent.Address.State),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.Address.ZIP", mailingAgent.Address.ZIP),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.Phone", mailingAgentPhone),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.Number", mailingAgentNumber),
    VX_PERIODICAL("List.Publication.MailerOrPrinter.PermitNumber", mailingAgentPermitNumber),
};

// Only the publisher has rows for these numbers; in the other contacts they are 0 after a load.
const TIntegerKey<TPeriodicalContacts> kPeriodicalIntegers[] = {
    {"List.Publication.Publisher.Address.CassID", [](TPeriodicalContacts& r) -> int& { return r.publisher.Address.CassID; }},
    {"List.Publication.Publisher.Address.CassStatus",
     [](TPeriodicalContacts& r) -> int& { return r.publisher.Address.CassStatus; }},
    {"List.Publication.Publisher.Address.CountyCode",
     [](TPeriodicalContacts& r) -> int& { return r.publisher.Address.CountyCode; }},
};

// The four contacts are not covered alike: signedBy has only a name and a phone, while the other
// three have no row for their Name.
const TMarketingText kMarketingText[] = {
    VX_MARKETING("List.PostalSort.Standard.PermitHolder.Line1", permitHolder.Address.Line1),
    VX_MARKETING("List.PostalSort.Standard.PermitHolder.Line2", permitHolder.Address.Line2),
    VX_MARKETING("List.PostalSort.Standard.PermitHolder.Line3", permitHolder.Address.Line3),
    VX_MARKETING("List.PostalSort.Standard.PermitHolder.Line4", permitHolder.Address.Line4),
    VX_MARKETING("List.PostalSort.Standard.PermitHolder.Phone", permitHolder.Phone),
    VX_MARKETING("List.PostalSort.Standard.PermitHolder.USPSCapsNumber", permitHolder.USPSCapsNumber),
    VX_MARKETING("List.PostalSort.Standard.PermitHolder.USPSCustomerNumber", permitHolder.USPSCustomerNumber),
    VX_MARKETING("List.PostalSort.Standard.IntelligentMail.MailerID", permitHolder.MailerID),
    VX_MARKETING("List.PostalSort.Standard.MailingAgent.Line1", mailingAgent.Address.Line1),
    VX_MARKETING("List.PostalSort.Standard.MailingAgent.Line2", mailingAgent.Address.Line2),
    VX_MARKETING("List.PostalSort.Standard.MailingAgent.Line3", mailingAgent.Address.Line3),
    VX_MARKETING("List.PostalSort.Standard.MailingAgent.Line4", mailingAgent.Address.Line4),
    VX_MARKETING("List.PostalSort.Standard.MailingAgent.Phone", mailingAgent.Phone),
    VX_MARKETING("List.PostalSort.Standard.MailingAgent.USPSCustomerNumber", mailingAgent.USPSCustomerNumber),
    VX_MARKETING("List.PostalSort.Standard.ListOwner.Line1", listOwner.Address.Line1),
    VX_MARKETING("List.PostalSort.Standard.ListOwner.Line2", listOwner.Address.Line2),
    VX_MARKETING("List.PostalSort.Standard.ListOwner.Line3", listOwner.Address.Line3),
    VX_MARKETING("List.PostalSort.Standard.ListOwner.Line4", listOwner.Address.Line4),
    VX_MARKETING("List.PostalSort.Standard.ListOwner.USPSCustomerNumber", listOwner.USPSCustomerNumber),
    VX_MARKETING("List.PostalSort.Standard.SignedBy.Name", signedBy.Name),
    VX_MARKETING("List.PostalSort.Standard.SignedBy.Phone", signedBy.Phone),
};

#undef VX_MARKETING
#undef VX_PERIODICAL
#undef VX_FIELD

// Records is deduced from both the table and the target, so pairing a table with the wrong set of
// contacts does not compile. N comes from the array itself, so a new row is picked up without a
// count to maintain.
template <class Records, std::size_t N>
void LoadText(const TContactKeyAccess& keys, const TTextKey<Records> (&table)[N], Records& records)
{
    for (const auto& k : table) k.field(records) = keys.readText(k.key);
}

template <class Records, std::size_t N>
void SaveText(const TContactKeyAccess& keys, const TTextKey<Records> (&table)[N], const Records& records)
{
    // The table's accessors reach fields of a record they may change; the
    // copy keeps the caller's records as they are.
    Records copy = records;
    // Every row is written, empty texts included, so a field the user has cleared reaches
    // writeText as well.
    for (const auto& k : table) keys.writeText(k.key, k.field(copy));
}

}  // namespace

bool ContactsEqual(const TVxContact& a, const TVxContact& b) { return Fields(a) == Fields(b); }

bool AltContactsEqual(const TVxAltContact& a, const TVxAltContact& b) { return Fields(a) == Fields(b); }

// Looks at the length and the first character only, and sets nothing but Valid. "912345678" passes
// as 9 characters with a leading 9 and "123456" as 6 without one; "912345" and "123456789" fail.
void MailerIDCheck(const TVxVariant& value, TVxValidationResults& results)
{
    // Empty and null values both become an empty text, which has neither accepted length and so is
    // not valid.
    const std::string text = value.IsEmpty() || value.IsNull() ? std::string() : value.AsString();
    const bool leadingNine = !text.empty() && text[0] == '9';
    results.Valid = (text.size() == 9 && leadingNine) || (text.size() == 6 && !leadingNine);
}

void LoadContacts(const TContactKeyAccess& keys, TPeriodicalContacts& contacts)
{
    // Clears what an earlier load or the caller left, since the tables fill only the fields that
    // have a key.
    contacts = {};
    LoadText(keys, kPeriodicalText, contacts);
    for (const auto& k : kPeriodicalIntegers) k.field(contacts) = keys.readInteger(k.key);
}

void SaveContacts(const TContactKeyAccess& keys, const TPeriodicalContacts& contacts)
{
    SaveText(keys, kPeriodicalText, contacts);
    // The integer accessors also take a record they may change, and the copy made in SaveText is
    // gone by now.
    TPeriodicalContacts copy = contacts;
    for (const auto& k : kPeriodicalIntegers) keys.writeInteger(k.key, k.field(copy));
}

void LoadContacts(const TContactKeyAccess& keys, TMarketingContacts& contacts)
{
    // The same reset as for the Periodicals contacts; no integer pass follows, because these
    // records hold only text.
    contacts = {};
    LoadText(keys, kMarketingText, contacts);
}

void SaveContacts(const TContactKeyAccess& keys, const TMarketingContacts& contacts)
{
    SaveText(keys, kMarketingText, contacts);
}
