// Serial numbers kept with the open list.
#include "presort/serials/VxIntelligentMailSerials.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "foundation/config/utConfig.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }
std::string LoggerText(TvxLogger* logger) { return logger ? "TvxLogger" : "nil"; }

void Debug(TvxLogger* logger, const std::string& line) {
    if (logger) logger->Debug(line);
}

// The configuration keys of a family; null members for another family.
struct FamilyKeys {
    // KeysOf fills these members by position, so a moved or added member needs the same change
    // there. They point into ConfigTree and hold no copies, so a read gives the value the tree has
    // at that moment.
    const TBooleanConfigNode* SharedMailerId = nullptr;
    const TInt32ConfigNode* Rank = nullptr;
    const TStringConfigNode* MailerId = nullptr;
    std::array<const TStringConfigNode*, 3> StoredSerials{};  // by kind
    const TStringConfigNode* LastCloseIssueDate = nullptr;
    const TInt32ConfigNode* AddressSelectOption = nullptr;
};

template <class MailXml, class PostalSort>
FamilyKeys KeysOf(const MailXml& mailXml, const PostalSort& postalSort) {
    return {&mailXml.SharedMailerID,
            &mailXml.SerialRank,
            &postalSort.IntelligentMail.MailerID,
            {&mailXml.SerialNumber.MailPiece, &mailXml.SerialNumber.SackTray, &mailXml.SerialNumber.Pallet},
            &mailXml.LastCloseIssueDate,
            &postalSort.AddressSelectOption};
}

// Another family gets only nulls, so callers test a pointer before they read through it. In
// GetFirstSerial such a family ends up with an empty Mailer ID and so with "_BAD_".
FamilyKeys KeysOf(TVxPostalSortKind family) {
    const auto& list = ConfigTree->List;
    if (family == vxPeriodicalPostalSort) return KeysOf(list.MailXML.Periodical, list.PostalSort.Periodical);
    if (family == vxStandardPostalSort) return KeysOf(list.MailXML.Standard, list.PostalSort.Standard);
    return {};
}

// Same order as DayKeys. isNewspaperScheduleReduced appends these names to a configuration key, so
// a changed spelling would no longer find that day's config_id.
const std::array<const char*, 7> DayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::array<const TBooleanConfigNode*, 7> DayKeys() {
    const auto& days = ConfigTree->List.Newspaper.Schedule.Days;
    return {&days.Sunday, &days.Monday, &days.Tuesday, &days.Wednesday, &days.Thursday, &days.Friday, &days.Saturday};
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The list transaction for one routine's queries. A caller that holds it
// open (the close of issue reads its serials inside its own run) keeps it:
// the queries join it and it is left as found. Otherwise it is started here,
// committed by Commit and rolled back when a query raised, so no call leaves
// it active for the next one.
class ListTransaction {
public:
    // Ownership is settled before StartTransaction, because afterwards InTransaction would be true
    // in both cases. transaction_ must stay declared before owned_, whose initializer reads it.
    explicit ListTransaction(const TVxSerialStore& store)
        : transaction_(store.Transaction), owned_(!transaction_.InTransaction()) {
        if (owned_) transaction_.StartTransaction();
    }
    // An owned transaction is still active here only when something threw before Commit finished.
    // A joined one is left alone.
    ~ListTransaction() {
        if (owned_ && transaction_.InTransaction()) transaction_.Rollback();
    }
    ListTransaction(const ListTransaction&) = delete;
    ListTransaction& operator=(const ListTransaction&) = delete;
    // Does nothing in a joined transaction: a commit there would make the caller's unfinished work
    // permanent.
    void Commit() {
        if (owned_) transaction_.Commit();
    }

private:
    TVxFBTransaction& transaction_;
    bool owned_;
};

// The first column of the query's first row; none when it is NULL.
std::optional<std::int64_t> FirstValue(TVxFBQuery& query) {
    // No row and a NULL both come back as none. The query is closed before the return so that
    // isNewspaperScheduleReduced can give the same object its next SQL text.
    query.ExecQuery();
    std::optional<std::int64_t> value;
    if (!query.Eof() && !query.Fields(0).IsNull()) value = query.Fields(0).AsInt64();
    query.Close();
    return value;
}

std::int32_t ConfigId(TVxFBQuery& query, const std::string& key) {
    query.SetSQL("select config_id from tbl_config where key_name = :key_name");
    query.ParamByName("key_name").SetAsString(key);
    return static_cast<std::int32_t>(FirstValue(query).value_or(-1));
}

// The family's last close issue with serial numbers, else the list's last newspaper close issue.
TDateTime LastCloseIssueDate(const TStringConfigNode* familyKey) {
    // A family without keys counts as date 0 and goes on to the newspaper date. With that fallback
    // isNewspaperScheduleGap compares the newspaper date with itself and finds no gap, so no room
    // is added for missed issues.
    const TDateTime last = familyKey ? StrToDateLenient(familyKey->GetAsString()) : 0;
    if (last > 0) return last;
    return StrToDateLenient(ConfigTree->List.LastNPCloseIssueDate.GetAsString());
}

// The stored serial, checked: digits, or empty before the first serial. A
// text that is no number is refused with its key: read as 0, the serials
// would start again at 1 and repeat the bar codes of earlier mailings.
std::string StoredSerialText(TVxSerialKind kind, const TStringConfigNode* key) {
    const std::string text = key ? key->GetAsString() : std::string();
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Eighteen digits fit in a signed 64-bit integer, whose largest value has nineteen, so
    // StoredSerialValue cannot overflow. An empty text passes, as all_of is true for no
    // characters.
    if (digits && text.size() <= 18) return text;
    throw EVxException("The stored " + SerialKindName(kind) + " serial number \"" + text + "\"" +
                       (key ? " of " + key->Key() : std::string()) +
                       " is no serial number: the serials that follow it cannot be given.");
}

// The digits as a number (at most 18 of them: StoredSerialText).
std::int64_t StoredSerialValue(const std::string& digits) {
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

}  // namespace

// The returned function keeps the bare pointer, so the logger has to outlive it. Without a logger
// the function is empty, which SerialNeedForCount tests before it calls.
TVxSerialLog SerialLogOf(TvxLogger* logger) {
    if (!logger) return {};
    return [logger](const std::string& line) { logger->Debug(line); };
}

std::string GetFirstSerial(const TVxSerialStore& store, TVxSerialKind kind, TVxPostalSortKind family, TDateTime nextCloseIssueDate, TvxLogger* logger) {
    Debug(logger, "GetFirstSerial(" + SerialKindText(kind) + ", " + SerialFamilyText(family) + ", " +
                      DateToStrUS(nextCloseIssueDate) + ", " + LoggerText(logger) + ")");
    const FamilyKeys keys = KeysOf(family);
    const bool useRank = keys.SharedMailerId && keys.SharedMailerId->GetAsBoolean();
    const std::string mailerId = keys.MailerId ? keys.MailerId->GetAsString() : std::string();
    // KeysOf sets Rank wherever it sets SharedMailerId, so Rank needs no test of its own. Without
    // the switch -1 is passed, and GetFirstSerialWithRank then neither checks nor applies it.
    const std::int32_t rank = useRank ? keys.Rank->GetAsInt32() : -1;
    const std::string result = GetFirstSerialWithRank(store, kind, family, nextCloseIssueDate, useRank, rank, mailerId, logger);
    Debug(logger, "GetFirstSerial Result is " + result);
    return result;
}

std::string GetFirstSerialWithRank(const TVxSerialStore& store, TVxSerialKind kind, TVxPostalSortKind family, TDateTime nextCloseIssueDate,
                                   bool useRank, std::int32_t rank, const std::string& mailerId, TvxLogger* logger) {
    Debug(logger, "GetFirstSerialWithRank(" + SerialKindText(kind) + ", " + SerialFamilyText(family) + ", " +
                      DateToStrUS(nextCloseIssueDate) + ", " + BoolText(useRank) + ", " + std::to_string(rank) + ", " +
                      mailerId + ", " + LoggerText(logger) + ")");
    // The width depends on kind and Mailer ID: 9 digits for a mail piece behind a 6-digit ID, 5
    // for a tray tag behind a 9-digit one. This test comes before the stored serial is read, so a
    // bad Mailer ID gives "_BAD_" even where the stored text would raise.
    const int length = SerialLength(kind, mailerId.size());
    if (length == 0) {
        Debug(logger, "GetFirstSerialWithRank Result is _BAD_ due to a bad MailerID length.");
        return "_BAD_";
    }
    Debug(logger, "MailerID Length is " + std::to_string(mailerId.size()));
    Debug(logger, "SerialLen is " + std::to_string(length));
    const FamilyKeys keys = KeysOf(family);
    std::string stored = StoredSerialText(kind, keys.StoredSerials[kind]);
    // Padding puts the digits at their final places, so the first character is the rank position
    // even for a short text: "41" becomes "000000041", with 0 as its rank digit.
    if (stored.size() < static_cast<std::size_t>(length)) stored.insert(0, length - stored.size(), '0');
    Debug(logger, "Stored is " + stored);

    const std::int64_t rankPosition = PowerOfTen(length - 1);
    if (useRank) {
        // The rank fills exactly one digit; 10 would carry a 9-digit serial into a tenth digit.
        if (rank < 0 || rank > 9) {
            Debug(logger, "GetFirstSerialWithRank Result is _BAD_ due to a bad rank.");
            return "_BAD_";
        }
        // Only the count goes on. The leading digit is set again below from the rank passed in, so
        // a changed rank takes effect while the count continues. With rank 3, "312345678" leaves
        // 12345678, the next count is 12345679 and the serial 312345679.
        stored.erase(0, 1);  // the rank of the stored serial
        Debug(logger, "RankPosition is " + std::to_string(rankPosition));
        Debug(logger, "SerialNo after removing rank is " + stored);
    }
    std::int64_t value = StoredSerialValue(stored) + 1;

    const TDateTime last = LastCloseIssueDate(keys.LastCloseIssueDate);
    Debug(logger, "last_close_issue_date is " + DateToStrUS(last));
    const TDateTime next = nextCloseIssueDate != 0 ? nextCloseIssueDate : WorkingNow();
    Debug(logger, "NextCloseIssueDate is " + DateToStrUS(next));
    // The room is the need of one issue, floor applied, times the issues missed. The estimate runs
    // a query, so the database is touched only when there is a gap. The first factor is widened to
    // 64 bits because the product can pass the 32-bit range: 100,000 serials times 21,475 issues
    // already do.
    if (isNewspaperScheduleGap(last, next, logger))
        value += static_cast<std::int64_t>(EstimatedSerialNumberNeed(store, kind, family, useRank, true, logger)) *
                 NumberOfIssuesMissingInCycle(last, next, logger);

    // The count has one digit less than the serial and wraps inside it, so it cannot spill into
    // the rank. With a width of 5 and rank 3, a value of 25,003 loses 10,000 twice, leaves 5,003
    // and gives the serial 35003.
    if (useRank) {
        Debug(logger, "Rank is " + std::to_string(rank));
        Debug(logger, "SerialValue before wraparound check is " + std::to_string(value));
        Debug(logger, "SerialLen is " + std::to_string(length - 1));
        while (value >= rankPosition) value -= rankPosition;
        Debug(logger, "SerialValue after wraparound check is " + std::to_string(value));
        value += rankPosition * rank;
    } else {
        Debug(logger, "SerialLen is " + std::to_string(length));
        Debug(logger, "SerialValue before wraparound check is " + std::to_string(value));
        if (value >= PowerOfTen(length)) value -= PowerOfTen(length);
        Debug(logger, "SerialValue after wraparound check is " + std::to_string(value));
    }
    const std::string result = FormatInt64FixedWidth(value, length);
    Debug(logger, "GetFirstSerialWithRank Result is " + result);
    return result;
}

std::int32_t SerialNeedForCount(std::optional<std::int64_t> count, TVxSerialKind kind, bool useRank, bool applyFloor,
                                const TVxSerialLog& log) {
    auto debug = [&](const std::string& line) {
        if (log) log(line);
    };
    const bool tenth = kind == vxTrayTag || kind == vxPalletPlacard;
    std::int64_t floor = useRank ? 10000 : 100000;
    if (tenth) floor /= 10;
    debug("default_count is " + std::to_string(floor));
    // A count that gave NULL selected no address.
    std::int64_t delivered = count.value_or(0);
    debug("delivery_count is " + std::to_string(delivered));
    // The whole-number division drops the remainder before the margin is added: 1,019 addresses
    // give 101, and 101 times 1.15 is 116.15, cut to 116.
    if (tenth) delivered /= 10;
    std::int64_t need = static_cast<std::int64_t>(std::trunc(static_cast<double>(delivered) * 1.15));
    debug("adjusted delivery_count times safety margin is " + std::to_string(need));
    // The floor replaces the need only when it is more than 50 above it. With a floor of 100,000 a
    // need of 99,949 becomes 100,000, while 99,950 stays as it is.
    if (applyFloor && floor > need + 50) need = floor;
    return static_cast<std::int32_t>(need);
}

std::int32_t EstimatedSerialNumberNeed(const TVxSerialStore& store, TVxSerialKind kind, TVxPostalSortKind family, bool useRank, bool applyFloor,
                                       TvxLogger* logger) {
    Debug(logger, "Entered EstimatedSerialNumberNeed(" + SerialKindText(kind) + ", " + SerialFamilyText(family) + ", " +
                      BoolText(useRank) + ", " + BoolText(applyFloor) + ", " + LoggerText(logger) + ")");
    const FamilyKeys keys = KeysOf(family);
    // Option 0, which a family without keys also gets, and numbers not listed below add no where
    // clause: all address rows are counted, stopped ones included.
    const std::int32_t option = keys.AddressSelectOption ? keys.AddressSelectOption->GetAsInt32() : 0;
    std::vector<std::string> sql = {"select count(*) from tbl_address"};
    switch (option) {
    case 1: sql.insert(sql.end(), {"where shopper_status_id = 1", "and shopper_delivered_by_id = 1", "and STOP_FLAG <> 'T'"}); break;
    case 2: sql.insert(sql.end(), {"where np_status_id = 1", "and np_delivered_by_id = 1", "and STOP_FLAG <> 'T'"}); break;
    case 3:
        // The outer parentheses hold the two halves together. AND binds tighter than OR, so
        // without them STOP_FLAG would restrict only the newspaper half and stopped shopper
        // addresses would count. An address that meets both halves is one row and counts once.
        sql.insert(sql.end(), {"where ((shopper_status_id = 1", "and shopper_delivered_by_id = 1)", "or (np_status_id = 1",
                               "and np_delivered_by_id = 1))", "and STOP_FLAG <> 'T'"});
        break;
    case 9: sql.insert(sql.end(), {"where np_status_id = 1", "and np_delivered_by_id < 3", "and STOP_FLAG <> 'T'"}); break;
    default: break;
    }
    // Declared before the query so that it is destroyed after it: when the query throws, the query
    // object is gone before the rollback.
    ListTransaction transaction(store);
    TVxFBQuery query(store.Database, store.Transaction);
    query.SetSQL(Lines(sql));
    Debug(logger, "fbQuery.SQL is " + Lines(sql));
    const std::optional<std::int64_t> count = FirstValue(query);
    transaction.Commit();
    const std::int32_t need = SerialNeedForCount(count, kind, useRank, applyFloor, SerialLogOf(logger));
    Debug(logger, "EstimatedSerialNumberNeed Result is " + std::to_string(need));
    return need;
}

bool isNewspaperScheduleGap(TDateTime lastCloseIssueDate, TDateTime nextCloseIssueDate, TvxLogger* logger) {
    Debug(logger, "isNewspaperScheduleGap(" + DateToStrUS(lastCloseIssueDate) + ", " + DateToStrUS(nextCloseIssueDate) +
                      ", " + LoggerText(logger) + ")");
    const bool gap = StrToDateLenient(ConfigTree->List.LastNPCloseIssueDate.GetAsString()) > lastCloseIssueDate;
    Debug(logger, std::string("isNewspaperScheduleGap Result is ") + BoolText(gap));
    return gap;
}

std::int32_t NumberOfIssuesMissingInCycle(TDateTime lastCloseIssueDate, TDateTime nextCloseIssueDate, TvxLogger* logger) {
    Debug(logger, "NumberOfIssuesMissingInCycle(" + DateToStrUS(lastCloseIssueDate) + ", " +
                      DateToStrUS(nextCloseIssueDate) + ", " + LoggerText(logger) + ")");
    // Only full weeks count: 20 days give 2 and 6 days give 0, so a gap of less than a week adds
    // no room.
    std::int64_t weeks = static_cast<std::int64_t>(std::trunc(nextCloseIssueDate - lastCloseIssueDate)) / 7;
    if (weeks < 0) weeks = 1;
    const std::int32_t missing = static_cast<std::int32_t>(weeks) * NumberOfIssuesPerWeek(logger);
    Debug(logger, "NumberOfIssuesMissingInCycle Result is " + std::to_string(missing));
    return missing;
}

std::int32_t NumberOfIssuesPerWeek(TvxLogger* logger) {
    Debug(logger, "NumberOfIssuesPerWeek(" + LoggerText(logger) + ")");
    const std::string frequency = ConfigTree->List.Newspaper.Schedule.Frequency.GetAsString();
    std::int32_t issues = 1;
    // For D and W the ticked days are counted, so a schedule with none ticked gives 0 and leaves
    // no room for missed issues. Other frequencies ignore the days.
    if (frequency == "D" || frequency == "W") {
        issues = 0;
        for (const TBooleanConfigNode* day : DayKeys())
            if (day->GetAsBoolean()) ++issues;
    }
    Debug(logger, "NumberOfIssuesPerWeek Result is " + std::to_string(issues));
    return issues;
}

bool isNewspaperScheduleReduced(const TVxSerialStore& store, TvxLogger* logger) {
    Debug(logger, "isNewspaperScheduleReduced(" + LoggerText(logger) + ")");
    const TDateTime since = LastCloseIssueDate(&ConfigTree->List.MailXML.Periodical.LastCloseIssueDate);
    ListTransaction transaction(store);
    TVxFBQuery query(store.Database, store.Transaction);
    std::array<std::int32_t, 7> days{};
    // The change log is searched by config_id, so the seven day keys are looked up first. Their
    // order here decides which of id1 to id7 each one fills.
    for (std::size_t d = 0; d < days.size(); ++d)
        days[d] = ConfigId(query, std::string("List.Newspaper.Schedule.Days.") + DayNames[d]);
    // Rows are counted, not netted: a day switched off and on again since the last close still
    // reports a reduction. A day switched on does not match.
    query.SetSQL(Lines({"select count(*) from tbl_change_log where ctime >= :lcid",
                        "and table_name = 'TBL_CONFIG' and record_id in",
                        "(:id1, :id2, :id3, :id4, :id5, :id6, :id7)", "and old_value = 'True' and new_value = 'False';"}));
    query.ParamByName("lcid").SetAsDateTime(since);
    for (std::size_t d = 0; d < days.size(); ++d) query.ParamByName("id" + std::to_string(d + 1)).SetAsInteger(days[d]);
    bool reduced = FirstValue(query).value_or(0) >= 1;
    if (!reduced) {
        const std::int32_t frequency = ConfigId(query, "List.Newspaper.Schedule.Frequency");
        // Only a step to a longer frequency matches: D to M counts, M to W does not. The outer
        // parentheses keep the three alternatives under the date and record conditions.
        query.SetSQL(Lines({"select count(*) from tbl_change_log where ctime >= :lcid",
                            "and table_name = 'TBL_CONFIG' and record_id = :recid",
                            "and ((old_value = 'D' and new_value in ('W', 'M', 'O'))",
                            "or (old_value = 'W' and new_value in ('M', 'O'))", "or (old_value = 'M' and new_value = 'O'));"}));
        query.ParamByName("lcid").SetAsDateTime(since);
        query.ParamByName("recid").SetAsInteger(frequency);
        reduced = FirstValue(query).value_or(0) >= 1;
    }
    transaction.Commit();
    Debug(logger, std::string("isNewspaperScheduleReduced Result is ") + BoolText(reduced));
    return reduced;
}
