// The people and firms behind a publication, as the postage statements and
// the CASS report name them: the contact records the Configure List dialog
// holds, their equality tests, the Mailer ID check, and the keys of the list
// configuration they are loaded from and saved to.
#pragma once

#include "foundation/data/VxDataValidation.h"

#include <functional>
#include <string>

struct TVxContactAddress {
    std::string Firm, Line1, Line2, City, State, ZIP;
    int CassID = 0, CassStatus = 0, CountyCode = 0;
};

struct TVxContact {
    std::string Name;
    TVxContactAddress Address;
    std::string email, Phone;
    std::string USPSCapsNumber;      // shown as "EPS Override:"
    std::string USPSCustomerNumber;  // shown as "CRID:"
    std::string MailerID;
};

struct TVxAltAddress {
    std::string Line1, Line2, Line3, Line4;
};

struct TVxAltContact {
    std::string Name;
    TVxAltAddress Address;
    std::string Phone, USPSCapsNumber, USPSCustomerNumber, MailerID;
};

// Exact comparisons of every field (case and blanks count).
bool ContactsEqual(const TVxContact& a, const TVxContact& b);
bool AltContactsEqual(const TVxAltContact& a, const TVxAltContact& b);

// Valid: 9 characters beginning with "9", or 6 not beginning with "9".
void MailerIDCheck(const TVxVariant& value, TVxValidationResults& results);

// The Periodicals contacts: publisher, owner or news agent, the contact of
// the publisher's office (Form 3541), the publication itself and the mailing
// agent with its three extra strings.
struct TPeriodicalContacts {
    TVxContact ownerOrAgent, publisher, form3541, publication, mailingAgent;
    std::string mailingAgentPhone, mailingAgentNumber, mailingAgentPermitNumber;
};

// The Marketing Mail contacts of the postage statement.
struct TMarketingContacts {
    TVxAltContact permitHolder, mailingAgent, listOwner, signedBy;
};

// How the records reach the keys: the reading and writing of the
// configuration tree that holds them.
struct TContactKeyAccess {
    std::function<std::string(const std::string& key)> readText;
    std::function<int(const std::string& key)> readInteger;
    std::function<void(const std::string& key, const std::string& value)> writeText;
    std::function<void(const std::string& key, int value)> writeInteger;
};

// A field without a key stays empty and is not saved.
void LoadContacts(const TContactKeyAccess& keys, TPeriodicalContacts& contacts);
void SaveContacts(const TContactKeyAccess& keys, const TPeriodicalContacts& contacts);
void LoadContacts(const TContactKeyAccess& keys, TMarketingContacts& contacts);
void SaveContacts(const TContactKeyAccess& keys, const TMarketingContacts& contacts);
