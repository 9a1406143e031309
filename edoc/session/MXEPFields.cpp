// The named fields of TpdgMXEP (see MXEPFields.h).
#include "edoc/session/MXEPFields.h"

#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxStrUtil.h"

#include <map>

namespace {

using TextField = std::string TpdgMXEP::*;
using IntField = int32_t TpdgMXEP::*;
using FlagField = bool TpdgMXEP::*;
using CharField = char TpdgMXEP::*;

// Each entry ties a name to a pointer to member, so one SetMXEPField serves whatever dialog it is
// handed. A new field needs an entry in the table of its type and nothing more here: the lookup
// and MXEPFieldNames both read the tables. A name belongs in one table, since SetMXEPField takes
// the first that holds it.
const std::map<std::string, TextField> kTextFields = {
    {"JavawPath", &TpdgMXEP::JavawPath}, {"CurrentJar", &TpdgMXEP::CurrentJar},
    {"PreviousJar", &TpdgMXEP::PreviousJar}, {"VersionSwitchDate", &TpdgMXEP::VersionSwitchDate},
    {"TestUserName", &TpdgMXEP::TestUserName}, {"TestUserPassword", &TpdgMXEP::TestUserPassword},
    {"ProgramFolder", &TpdgMXEP::ProgramFolder}, {"ShutdownWord", &TpdgMXEP::ShutdownWord},
    {"UserID", &TpdgMXEP::UserID}, {"UserPassword", &TpdgMXEP::UserPassword}, {"CRID", &TpdgMXEP::CRID},
    {"MailerID6", &TpdgMXEP::MailerID6}, {"MailerID9", &TpdgMXEP::MailerID9},
    {"SoftwareName", &TpdgMXEP::SoftwareName}, {"SoftwareVersion", &TpdgMXEP::SoftwareVersion},
    {"SoftwareVendor", &TpdgMXEP::SoftwareVendor}, {"PermitNumber", &TpdgMXEP::PermitNumber},
    {"PermitType", &TpdgMXEP::PermitType}, {"PermitZip4", &TpdgMXEP::PermitZip4},
    {"PublicationNumber", &TpdgMXEP::PublicationNumber}, {"TrackingSuffix", &TpdgMXEP::TrackingSuffix},
    {"AgentCRID", &TpdgMXEP::AgentCRID}, {"AgentName", &TpdgMXEP::AgentName}, {"OwnerCRID", &TpdgMXEP::OwnerCRID},
    {"OwnerName", &TpdgMXEP::OwnerName}, {"PermitHolderName", &TpdgMXEP::PermitHolderName},
    {"PostOfficeLocaleKey", &TpdgMXEP::PostOfficeLocaleKey},
    {"MailingFacility", &TpdgMXEP::MailingFacility}, {"PresentationCategory", &TpdgMXEP::PresentationCategory},
    {"CustomerGroupID", &TpdgMXEP::CustomerGroupID}, {"CustomerDescription", &TpdgMXEP::CustomerDescription},
    {"PostOfficeZip", &TpdgMXEP::PostOfficeZip}, {"PeriodicalPostOfficeZip", &TpdgMXEP::PeriodicalPostOfficeZip},
    {"PeriodicalPostOfficeLocaleKey", &TpdgMXEP::PeriodicalPostOfficeLocaleKey},
    {"PublisherName", &TpdgMXEP::PublisherName}, {"ContactName", &TpdgMXEP::ContactName},
    {"PhoneAreaCode", &TpdgMXEP::PhoneAreaCode}, {"PhonePrefix", &TpdgMXEP::PhonePrefix},
    {"PhoneLast4", &TpdgMXEP::PhoneLast4}, {"VersionOwnerCode", &TpdgMXEP::VersionOwnerCode},
};

// The members must be int32_t: a field of another integer width does not fit the IntField pointer
// and fails to compile.
const std::map<std::string, IntField> kIntFields = {
    {"RetryLimit", &TpdgMXEP::RetryLimit},     {"MailPieceSplit", &TpdgMXEP::MailPieceSplit},
    {"ProductionPort", &TpdgMXEP::ProductionPort}, {"TemPort", &TpdgMXEP::TemPort},
    {"PreProdPort", &TpdgMXEP::PreProdPort},   {"PollSliceMs", &TpdgMXEP::PollSliceMs},
    {"PollSlices", &TpdgMXEP::PollSlices},     {"ConnectRetryPauseMs", &TpdgMXEP::ConnectRetryPauseMs},
    {"ProgressPauseMs", &TpdgMXEP::ProgressPauseMs}, {"ProgressPauses", &TpdgMXEP::ProgressPauses},
    {"GroupKeyColumn", &TpdgMXEP::GroupKeyColumn}, {"StatementListColumn", &TpdgMXEP::StatementListColumn},
};

// Flags stand apart from the numbers because their texts are checked differently: "2" is accepted
// for RetryLimit but refused for UseTEM.
const std::map<std::string, FlagField> kFlagFields = {
    {"UseCurrentVersion", &TpdgMXEP::UseCurrentVersion}, {"UseTEM", &TpdgMXEP::UseTEM},
    {"UsePreProduction", &TpdgMXEP::UsePreProduction},   {"TestSite", &TpdgMXEP::TestSite},
    {"Verbose", &TpdgMXEP::Verbose},                     {"SendByForWithSameCRIDs", &TpdgMXEP::SendByForWithSameCRIDs},
    {"SamplesPresent", &TpdgMXEP::SamplesPresent},       {"UseEInduction", &TpdgMXEP::UseEInduction},
};

// One-letter codes. They are compared with capitals such as 'S', 'R' and 'Y', and no case is
// changed on the way in.
const std::map<std::string, CharField> kCharFields = {
    {"MailClass", &TpdgMXEP::MailClass}, {"RateType", &TpdgMXEP::RateType},
    {"PeriodicalPending", &TpdgMXEP::PeriodicalPending},
};

}  // namespace

// Tries the tables in the order text, number, flag, character. A refused value returns false
// before the assignment, so the field keeps what it had.
bool SetMXEPField(TpdgMXEP& dialog, const std::string& name, const std::string& value)
{
    if (const auto f = kTextFields.find(name); f != kTextFields.end()) {
        // Text is stored as given, blanks included, and an empty value clears the field.
        dialog.*(f->second) = value;
        return true;
    }
    if (const auto f = kIntFields.find(name); f != kIntFields.end()) {
        const std::string text = Trim(value);
        // Checked before the conversion, so "12a", "+5" and a blank text are refused here and do
        // not reach StrToIntSafe.
        if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return false;
        dialog.*(f->second) = StrToIntSafe(text);
        return true;
    }
    if (const auto f = kFlagFields.find(name); f != kFlagFields.end()) {
        const std::string text = edoc::Upper(Trim(value));
        // Case does not matter after Upper: "true" sets the flag, "0" clears it, and "yes" or an
        // empty text is refused.
        if (text != "1" && text != "0" && text != "TRUE" && text != "FALSE") return false;
        dialog.*(f->second) = text == "1" || text == "TRUE";
        return true;
    }
    // An empty value has no first character, so it fails this condition and ends at the false
    // below. The value is not trimmed: " S" stores the blank.
    if (const auto f = kCharFields.find(name); f != kCharFields.end() && !value.empty()) {
        dialog.*(f->second) = value[0];
        return true;
    }
    return false;
}

std::vector<std::string> MXEPFieldNames()
{
    // A std::map iterates in key order, so the names are sorted within each table but not across
    // them: "UserPassword" (text) comes before "ConnectRetryPauseMs" (number).
    std::vector<std::string> names;
    for (const auto& entry : kTextFields) names.push_back(entry.first);
    for (const auto& entry : kIntFields) names.push_back(entry.first);
    for (const auto& entry : kFlagFields) names.push_back(entry.first);
    for (const auto& entry : kCharFields) names.push_back(entry.first);
    return names;
}
