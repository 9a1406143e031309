// TPdmList: the open list's connection, datasets and life (see TPdmList.h).
#include "session/list/TPdmList.h"

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/VxListFileReplace.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/VxSafeFiles.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TListHold.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxNamedDataSets.h"
#include "session/seams/VxCommitPoint.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

#include <ibase.h>

namespace fs = std::filesystem;

// Opens, checks, backs up and restores one list at a time over the connection dbcList, and hands
// out named datasets and statements bound to it. OpenList settles an unfinished restore, connects,
// looks for the vital stored procedures and compares the program's version with the version log.
// ConnectList and DisconnectList also tie the configuration's "List" store to the same database,
// so the two move together. RestoreList needs the connection free, since it borrows dbcList to
// read a list's name from a temporary copy. Backups take their names and their owner from the open
// list.
TPdmList* dmList = nullptr;

namespace {

// Positions in the transaction vector the constructor passes to dataSets_: 0 is ibtList, 1 is
// ibtListSetup. Both places must keep the same order, or datasets would work in the wrong
// transaction.
enum { kList = 0, kSetup = 1 };

// The datasets of ordinary list work, with the table each writes back to.
constexpr TVxDataSetDef kListDataSets[] = {
    {"tlkpRate", "select RATE_ID, RATE_NAME from TBL_RATE order by RATE_ID", nullptr, nullptr, kList},
    {"ridsRates", "select * from TBL_RATE", "TBL_RATE", nullptr, kList},
    {"ridsBDRSet", "select * from TBL_BDR_SET", "TBL_BDR_SET", nullptr, kList},
    {"ridsPSTLExcptData", "select * from TBL_POSTAL_EXCEPTION_DATA", "TBL_POSTAL_EXCEPTION_DATA",
     "GEN_TBL_POSTAL_EX_DATA_ID", kList},
    {"utAAPSTLExcptData", "select * from TBL_POSTAL_EXCEPTION_DATA", "TBL_POSTAL_EXCEPTION_DATA",
     "GEN_TBL_POSTAL_EX_DATA_ID", kList},
    {"ridsCDRADeflts", "select * from TBL_CDRA_DEFAULT", "TBL_CDRA_DEFAULT", nullptr, kList},
    {"fdsDefCDRA", "select * from TBL_CDRA_DEFAULT", "TBL_CDRA_DEFAULT", nullptr, kSetup},
    {"ridsAuditReprt", "select * from TBL_AUDIT_REPORTING", "TBL_AUDIT_REPORTING", nullptr, kList},
    {"fdsAudit", "select * from TBL_AUDIT_REPORTING", "TBL_AUDIT_REPORTING", nullptr, kSetup},
    {"ridsStopReason", "select * from TBL_STOP_REASON", "TBL_STOP_REASON", nullptr, kList},
    {"ridsStartReason", "select * from TBL_START_REASON", "TBL_START_REASON", nullptr, kList},
    {"ridsPayCode", "select * from TBL_PAYMENT_CODE", "TBL_PAYMENT_CODE", nullptr, kList},
    {"ridsAddressCode", "select * from TBL_ADDRESS_CODE", "TBL_ADDRESS_CODE", nullptr, kList},
    {"ridsInsertRoute", "select * from TBL_INSERT_ROUTE", "TBL_INSERT_ROUTE", nullptr, kList},
    {"ridsInsertRouteII", "select * from TBL_INSERT_ROUTE", "TBL_INSERT_ROUTE", nullptr, kList},
    {"ridsInsert", "select * from TBL_INSERT", "TBL_INSERT", nullptr, kList},
    {"ridsBDRRoute", "select * from TBL_BDR_ROUTE", "TBL_BDR_ROUTE", nullptr, kList},
    {"ridsSatSmplBndl", "select * from TBL_SAT_SAMP_BUNDLE", "TBL_SAT_SAMP_BUNDLE", nullptr, kList},
    {"ridsZip5DGName", "select * from TBL_ZIP_5DIGIT_NAME", "TBL_ZIP_5DIGIT_NAME", nullptr, kList},
    {"ridsMssg", "select * from TBL_MSG", "TBL_MSG", nullptr, kList},
    {"fdsMessages", "select * from TBL_MSG", "TBL_MSG", nullptr, kSetup},
    {"ridsUDF", "select * from TBL_UDF", "TBL_UDF", nullptr, kList},
    {"ridsSDDrop", "select * from TBL_SD_DROP", "TBL_SD_DROP", nullptr, kList},
    {"ridsSDRoute", "select * from TBL_SD_ROUTE", "TBL_SD_ROUTE", nullptr, kList},
    {"ridsBDRDrop", "select * from TBL_BDR_DROP", "TBL_BDR_DROP", nullptr, kList},
    {"ridsPostalSortFiles", "select * from TBL_POSTAL_REP_ARCHIVE", "TBL_POSTAL_REP_ARCHIVE", nullptr, kList},
    {"idsAddress", "select * from TBL_ADDRESS", "TBL_ADDRESS", nullptr, kList},
    {"ridsAddress", "select * from TBL_ADDRESS", "TBL_ADDRESS", nullptr, kList},
    {"utAAddress", "select * from TBL_ADDRESS", "TBL_ADDRESS", nullptr, kList},
    {"ridsMemos", "select * from TBL_MEMO", "TBL_MEMO", nullptr, kList},
    {"ridsAgents", "select * from TBL_AGENT", "TBL_AGENT", nullptr, kList},
    {"ridsRacks", "select * from TBL_RACK", "TBL_RACK", nullptr, kList},
    {"ridsDelRts", "select * from TBL_DELIVERY_ROUTE", "TBL_DELIVERY_ROUTE", nullptr, kList},
    {"ridsContractor", "select * from TBL_CONTRACTOR", "TBL_CONTRACTOR", nullptr, kList},
    {"ridsIncomeTran", "select * from TBL_INCOME_TRANSACTION", "TBL_INCOME_TRANSACTION", nullptr, kList},
    {"ridsIncomeTranII", "select * from TBL_INCOME_TRANSACTION", "TBL_INCOME_TRANSACTION", nullptr, kList},
    {"fdsIncome", "select * from TBL_INCOME_TRANSACTION", "TBL_INCOME_TRANSACTION", nullptr, kList},
    {"ridsPayments", "select * from TBL_PAYMENT", "TBL_PAYMENT", nullptr, kList},
    {"ridsAgentStats", "select * from TBL_AGENT_STATS", "TBL_AGENT_STATS", nullptr, kList},
    {"ridsRackStats", "select * from TBL_RACK_STATS", "TBL_RACK_STATS", nullptr, kList},
    {"ridsDelRtStats", "select * from TBL_DELIVERY_ROUTE_STATS", "TBL_DELIVERY_ROUTE_STATS", nullptr, kList},
    {"ridsContractorStats", "select * from TBL_CONTRACTOR_STATS", "TBL_CONTRACTOR_STATS", nullptr, kList},
    {"ridsSortKeys", "select * from TBL_SORT", "TBL_SORT", nullptr, kList},
    {"idsReports", "select * from TBL_REPORT", "TBL_REPORT", nullptr, kList},
    {"fdsSchema", "select SCHEMA_ID from TBL_SCHEMA", nullptr, nullptr, kList},
    {"ridsLciTbl", "select * from TBL_LCI_ADDRESS", "TBL_LCI_ADDRESS", nullptr, kList},
    {"ridsSHOPPERCvrg", "select * from TBL_SHOPPER_COVERAGE", "TBL_SHOPPER_COVERAGE", nullptr, kList},
    {"fdsLastModified", "select * from TBL_LAST_MODIFIED", "TBL_LAST_MODIFIED", nullptr, kList},
    {"ridssublist", "select * from TBL_SUBLIST", "TBL_SUBLIST", nullptr, kList},
    {"ridsMETable", "select * from TBL_MAIL_ENTRY", "TBL_MAIL_ENTRY", nullptr, kList},
    {"fdsVersionLog", "select * from TBL_VERSION_LOG order by VERSION_LOG_ID", "TBL_VERSION_LOG", nullptr, kList},
    {"fdsNewPay", "select * from NEW_PAYMENTS", "NEW_PAYMENTS", nullptr, kList},
    {"fdsNewSub", "select * from NEW_SUBSCRIBERS", "NEW_SUBSCRIBERS", nullptr, kList},
    {"ridsForm3526Stats", "select * from TBL_FORM_3526_STATS", "TBL_FORM_3526_STATS", nullptr, kList},
    {"ridsZone", "select * from TBL_ZONE", "TBL_ZONE", nullptr, kList},
    {"fdsZone", "select * from TBL_ZONE", "TBL_ZONE", nullptr, kSetup},
    {"ridsCategory", "select * from TBL_CATEGORY", "TBL_CATEGORY", nullptr, kList},
    {"fdsCategory", "select * from TBL_CATEGORY", "TBL_CATEGORY", nullptr, kSetup},
    {"ridsPayType", "select * from TBL_PAY_TYPE", "TBL_PAY_TYPE", nullptr, kList},
    {"fdsPayType", "select * from TBL_PAY_TYPE", "TBL_PAY_TYPE", nullptr, kSetup},
    {"ridsAuditStats", "select * from TBL_AUDIT_STATS", "TBL_AUDIT_STATS", nullptr, kList},
    {"ridsDeliveredByType", "select * from TBL_DELIVERY_TYPE", "TBL_DELIVERY_TYPE", nullptr, kList},
    {"fdsDeliveryType", "select * from TBL_DELIVERY_TYPE", "TBL_DELIVERY_TYPE", nullptr, kSetup},
    {"fdsAuditOther", "select * from TBL_AUDIT_OTHER", "TBL_AUDIT_OTHER", nullptr, kSetup},
    {"ridsAuditOthr", "select * from TBL_AUDIT_OTHER", "TBL_AUDIT_OTHER", nullptr, kList},
    {"fqAuditOther", "select * from TBL_AUDIT_OTHER", nullptr, nullptr, kSetup},
    {"fdsAuditDetail", "select * from TBL_AUDIT_DETAIL", "TBL_AUDIT_DETAIL", nullptr, kSetup},
    {"ridsAuditDtl", "select * from TBL_AUDIT_DETAIL", "TBL_AUDIT_DETAIL", nullptr, kList},
    {"fdsFindAuditDetail", "select * from TBL_AUDIT_DETAIL", "TBL_AUDIT_DETAIL", nullptr, kSetup},
    {"fqAuditDetail", "select * from TBL_AUDIT_DETAIL", nullptr, nullptr, kSetup},
    {"fqRackCat", "select * from TBL_RACK", nullptr, nullptr, kSetup},
    {"fqDealerCat", "select * from TBL_AGENT", nullptr, nullptr, kSetup},
    {"fdsSmartSampling", "select * from TBL_SMART_SAMPLING", "TBL_SMART_SAMPLING", nullptr, kList},
    {"ridsSmartSampling", "select * from TBL_SMART_SAMPLING", "TBL_SMART_SAMPLING", nullptr, kList},
    {"ridsSamplingZIP", "select * from TBL_SMART_SAMPLING", "TBL_SMART_SAMPLING", nullptr, kList},
    {"fqMissingPayOrDeliveryType", "select * from TBL_ADDRESS", nullptr, nullptr, kList},
    {"fdsCloseIssueHistory", "select * from TBL_CLOSE_ISSUE_HISTORY", "TBL_CLOSE_ISSUE_HISTORY", nullptr, kList},
    {"fqPTMcount", "SELECT COUNT(*) FROM TBL_POSTAL_REP_ARCHIVE WHERE ALPHA_REPORT_ID = '2J';", nullptr, nullptr, kList},
    {"fqTableExists", "select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME = :TableName", nullptr,
     nullptr, kList},
    {"fqStoredProcExists", "select rdb$procedure_name from rdb$procedures where rdb$procedure_name = :proc_name",
     nullptr, nullptr, kList},
};

// Statement holders whose SQL their users set at run time.
bool IsStatementHolder(const std::string& name)
{
    // Query creates a statement just for names accepted here, so a new run-time statement must be
    // added to this list before it can be used.
    static const char* const fixed[] = {"fqUpdate", "fbQuery", "fqList", "fqLastNewPay", "fqSetNewPaySubID",
                                        "fqLastNewSub", "jgQ1", "jgQ2", "jgQ3", "jgQ4"};
    for (const char* f : fixed)
        if (name == f)
            return true;
    // The prefix is nine characters long, which is why the number is read from position 9.
    if (name.rfind("ibq_RFile", 0) == 0) {
        const int n = StrToIntSafe(name.substr(9));
        // Building the name again from the number refuses other spellings of it: "ibq_RFile7"
        // passes, while "ibq_RFile07" and "ibq_RFile17" do not.
        return n >= 1 && n <= 16 && name == "ibq_RFile" + std::to_string(n);
    }
    return false;
}

// A name read from inside a backup, usable only as a plain file name.
std::string PlainFileName(const std::string& name)
{
    const std::string trimmed = Trim(name);
    const auto slash = trimmed.find_last_of("/\\");
    // Both kinds of slash count on every platform, because the name was written elsewhere. A
    // refused name comes back empty, which RestoredListName takes as no name found and goes on to
    // its next source.
    if (slash != std::string::npos || trimmed == "." || trimmed == ".." || trimmed.empty())
        return {};
    return trimmed;
}

// Replaces the last extension, or adds one where there is none: "Weekly.zcb" and "Weekly" both
// become "Weekly.zcl".
std::string WithListExtension(const std::string& name)
{
    const fs::path p(name);
    fs::path replaced = p;
    replaced.replace_extension(".zcl");
    return replaced.string();
}

// Modes in which BackupList skips a backup that is not forced. Without the user module the mode is
// read through a TPVxUserData made on the spot, so the question can be asked before dmUser exists.
bool IsSupportRunMode()
{
    const int mode = dmUser ? dmUser->GetRunMode() : TPVxUserData().GetRunMode();
    return mode == TPVxUserData::rmOn || mode == TPVxUserData::rmBurnTest || mode == TPVxUserData::rmDebug ||
           mode == TPVxUserData::rmTest;
}

// Tells RestoreListToDataDir to keep quiet about errors; it falls back in the same way when there
// is no user module.
bool IsUnattendedRunMode()
{
    return dmUser ? dmUser->IsUnattendedOrBurnTest() : TPVxUserData().IsUnattendedOrBurnTest();
}

// Gives the configuration service the login with which it opens the list for itself. Without a
// configuration tree both parts are empty.
std::pair<std::string, std::string> MultiuserLogin()
{
    if (!ConfigTree)
        return {};
    return {ConfigTree->User.Multiuser.User.GetAsString(), ConfigTree->User.Multiuser.Password.GetAsString()};
}

// Turns a backup module that does not exist into an exception with a readable message, so callers
// can use the reference without a null test of their own.
TPdmBackup& BackupModule()
{
    if (!dmBackup)
        throw EVxException("The backup data module has not been created");
    return *dmBackup;
}

}  // namespace

// ---- field and edit helpers ------------------------------------------------

TVxFBValue FieldValueOrDefault(const TVxFBField& field, const TVxFBValue& defaultValue)
{
    return field.IsNull() ? defaultValue : field.Value();
}

void SetDataSetField(TVxFBDataSet& ds, const std::string& fieldName, const TVxFBValue& value)
{
    // Edit is called just when the row is neither being edited nor inserted, so several fields can
    // be set in a row and a new record stays an insert. Nothing is posted here; that is left to
    // the caller.
    if (ds.State() != TVxDataSetState::dsEdit && ds.State() != TVxDataSetState::dsInsert)
        ds.Edit();
    ds.FieldByName(fieldName).SetValue(value);
}

// Strips blanks from both ends of the CHAR columns, which Firebird pads to their full width;
// columns of other types and nulls are passed over. It runs from BeforePost, while the record can
// still be changed.
void TrimStringFields(TVxFBDataSet& ds)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TVxFBField field = ds.Fields(i);
        if (field.Column().SqlType != SQL_TEXT || field.IsNull())
            continue;
        const std::string value = field.AsString();
        // For "  AB " the first non-blank is at 2 and the last at 3, so substr(2, 2) gives "AB". A
        // value of blanks alone has no such position and becomes an empty string, not null.
        const auto first = value.find_first_not_of(' ');
        const std::string trimmed =
            first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(' ') - first + 1);
        // Writing back just the values that differ leaves the other fields unmodified.
        if (trimmed != value)
            field.SetAsString(trimmed);
    }
}

// ---- the module ----------------------------------------------------------------

const std::vector<std::string>& TPdmList::RequiredProcedures()
{
    // The order here is also the order in which MissingProcedureMessage lists them. OpenList
    // refuses a list that lacks one of these procedures.
    static const std::vector<std::string> names = {"ADD_TO_DEFAULT_ROUTE", "CHANGE_LOG", "CREATE_DEFAULT_ROUTE",
                                                   "RECALC_DEALER_BALANCES"};
    return names;
}

TPdmList::TPdmList()
{
    // The global follows the module constructed last; the destructor clears it just when it still
    // points at the module being destroyed.
    dmList = this;
    dbcList.SQLDialect = 3;
    // The transactions stand in the order of kList and kSetup, since the table picks them by
    // position.
    dataSets_ = std::make_unique<TVxNamedDataSets>(dbcList, std::vector<TVxFBTransaction*> {&ibtList, &ibtListSetup},
                                                   kListDataSets);
    // Handlers are attached by dataset name as a dataset is created, because none exists yet when
    // the module is constructed.
    dataSets_->OnCreate = [](const std::string& name, TVxFBDataSet& ds) {
        if (name == "tlkpRate")
            ds.AfterOpen = [](TVxFBDataSet& d) { d.FetchAll(); };
        else if (name == "fdsLastModified")
            ds.AfterOpen = [](TVxFBDataSet& d) { d.First(); };
        else if (name == "fdsZone" || name == "fdsCategory")
            ds.BeforePost = [](TVxFBDataSet& d) {
                // A null description is stored as "n/a"; an empty string that is not null is left
                // as it is.
                if (d.FieldByName("DESCRIPTION").IsNull())
                    d.FieldByName("DESCRIPTION").SetAsString("n/a");
            };
        else if (name == "fdsDefCDRA" || name == "fdsAudit")
            ds.BeforePost = [](TVxFBDataSet& d) { TrimStringFields(d); };
    };
}

TPdmList::~TPdmList()
{
    // An exception leaving a destructor would end the program at once, so whatever the disconnect
    // throws stops here.
    try {
        if (IsListOpen())
            DisconnectList();
    } catch (...) {
        // Ending the program: nothing left to tell.
    }
    if (dmList == this)
        dmList = nullptr;
}

void TPdmList::Log(const std::string& message)
{
    // Messages go out at Error level whatever they say, and are dropped when no Logger is set.
    if (Logger)
        Logger(TVxLogLevel::Error, "dmList: " + message);
}

TVxFBDataSet& TPdmList::DataSet(const std::string& name) { return dataSets_->Get(name); }

TVxFBQuery& TPdmList::Query(const std::string& name)
{
    // The same name gives the same statement object until DisconnectList clears the map. Users of
    // one name therefore share its SQL and its cursor, and must not keep the reference across a
    // disconnect.
    if (auto it = queries_.find(name); it != queries_.end())
        return *it->second;
    if (!IsStatementHolder(name))
        throw EVxException("The list data module has no statement " + name);
    return *queries_.emplace(name, std::make_unique<TVxFBQuery>(dbcList, ibtList)).first->second;
}

// ---- connection ----------------------------------------------------------------

void TPdmList::dbcListBeforeConnect()
{
    TPdmUser::ApplyConnectionParams(dbcList.Login);
}

// Connects, makes sure no other program holds the list to itself, and binds the configuration to
// it. When a step fails the connection is closed again before the exception goes on, so callers
// find a list fully connected or none. EListHeld marks the case in which another program has the
// list.
void TPdmList::ConnectList(const std::string& databaseName)
{
    // The login has to be in place before Connect, which uses it.
    dbcListBeforeConnect();
    dbcList.DatabaseName = databaseName;
    try {
        dbcList.Connect();
    } catch (const EVxException&) {
        // The embedded engine refuses a second program a local list at once:
        // the note beside it tells whether a close holds it.
        if (const std::optional<TListHolder> holder = HeldLocalListHolder(databaseName))
            throw EListHeld(HeldListMessage(*holder));
        // With no holder noted, the engine's own error is the best explanation and goes on
        // unchanged.
        throw;
    }
    // A list another program holds to itself is let go before anything of
    // it is read or bound.
    std::optional<TListHolder> holder;
    try {
        // This check asks through the open connection, so it covers a holder that did not keep the
        // engine from connecting, unlike the note consulted above.
        holder = HeldListHolder(dbcList);
    } catch (...) {
        dbcList.Disconnect();
        throw;
    }
    if (holder) {
        dbcList.Disconnect();
        throw EListHeld(HeldListMessage(*holder));
    }
    try {
        // Binding comes last, so the configuration store never opens a list that is about to be
        // refused.
        BindListConfig();  // dbcListAfterConnect
    } catch (...) {
        dbcList.Disconnect();
        throw;
    }
}

// Takes the list apart in the reverse order of its opening. Calling it with no list open does
// nothing, so OpenList, CloseList and the error paths can call it freely.
void TPdmList::DisconnectList()
{
    if (!IsListOpen())
        return;
    try {
        // The configuration lets go while dbcList is still connected. A failure here is logged and
        // not passed on, since the list must be disconnected all the same.
        UnbindListConfig();  // dbcListBeforeDisconnect
    } catch (const std::exception& e) {
        Log(e.what());
    }
    // Datasets and statements refer to dbcList and its transactions, so they go before the
    // connection does.
    dataSets_->Clear();
    queries_.clear();
    dbcList.Disconnect();
}

void TPdmList::BindListConfig()
{
    // Without a configuration tree or its service there is nothing to bind, and the list still
    // opens.
    if (!ConfigTree || !ConfigTree->ConfigService())
        return;
    const auto [user, password] = MultiuserLogin();
    // The configuration service gets the database name and a login rather than dbcList itself,
    // because it keeps an attachment of its own; GetConnectedUserCount has to allow for that.
    ConfigTree->ConfigService()->ChangeDatabase("List", dbcList.DatabaseName, user, password);
}

void TPdmList::UnbindListConfig()
{
    if (!ConfigTree || !ConfigTree->ConfigService())
        return;
    const auto [user, password] = MultiuserLogin();
    // The empty database name detaches the "List" store from the file, leaving its values without
    // a list until the next BindListConfig.
    ConfigTree->ConfigService()->ChangeDatabase("List", "", user, password);
}

void TPdmList::ReregisterList()
{
    // Letting go first makes the service open its "List" store anew, even though the database name
    // is the same before and after.
    UnbindListConfig();
    BindListConfig();
}

// ---- opening and closing ---------------------------------------------------------

void TPdmList::OpenList(const std::string& fileName)
{
    serviceFlag_ = false;
    // The earlier list is closed before anything about the new one is tried, so when opening fails
    // no list is open, not the old one.
    if (IsListOpen())
        DisconnectList();
    // At most one of the two flags is set below; both stay false when the program and the last log
    // entry have the same version.
    programNewerThanLog_ = false;
    programOlderThanLog_ = false;

    TUnfinishedRestore unfinished;
    // Looked for before connecting, because such a list may be shut or partly replaced.
    // PutBackLeftList returns just when the list has been put back; otherwise it throws and
    // ConnectList is not reached.
    if (FindUnfinishedRestore(fileName, unfinished))
        PutBackLeftList(unfinished);
    ConnectList(fileName);

    // A list without its vital procedures is not opened at all.
    const std::vector<std::string> missing = MissingStoredProcedures();
    if (!missing.empty()) {
        const std::string phone = dmProgram ? dmProgram->GetVextorialPhone() : std::string();
        // Disconnected before the throw, so whoever catches EListMissingProcedure finds no list
        // open.
        DisconnectList();
        throw EListMissingProcedure(MissingProcedureMessage(missing, phone));
    }

    // From schema 64 on the list carries its own name in the configuration, and it follows the
    // file: opening "Weekly.zcl" stores "Weekly", also after the file was renamed.
    // RestoredListName later reads this value to name a list restored from a backup. An equal name
    // is not written again.
    if (GetSchemaVersion() >= 64 && ConfigTree) {
        const std::string name = fs::path(fileName).stem().string();
        const std::string stored = ConfigTree->List.Name.GetAsString();
        if (stored.empty() || stored != name)
            ConfigTree->List.Name.SetAsString(name);
    }

    if (!TableExists("TBL_VERSION_LOG")) {
        // A list without the table, like one with an empty log, counts as last used by an older
        // program.
        programNewerThanLog_ = true;
        return;
    }
    TVxFBDataSet& log = DataSet("fdsVersionLog");
    log.Open();
    if (log.IsEmpty()) {
        programNewerThanLog_ = true;
    } else {
        // The dataset is ordered by VERSION_LOG_ID, so the last row is the latest entry.
        log.Last();
        const std::string logged = log.FieldByName("VERSION_TEXT").AsString();
        // Asked in both directions, because a "no" to the first question can mean equal as well as
        // older.
        if (IsVersionNewer(ProgramVersion, logged))
            programNewerThanLog_ = true;
        else if (IsVersionNewer(logged, ProgramVersion))
            programOlderThanLog_ = true;
    }
    log.Close();
    ibtList.Commit();
}

void TPdmList::CloseList()
{
    serviceFlag_ = false;
    DisconnectList();
}

bool TPdmList::TableExists(const std::string& table)
{
    // The catalogue holds unquoted names in upper case, so the table must be given that way, as in
    // "TBL_VERSION_LOG". Relation names are unique there, hence exactly one row for a table that
    // exists. The list has to be open.
    TVxFBDataSet& q = DataSet("fqTableExists");
    q.ParamByName("TableName").SetAsString(table);
    q.Open();
    const bool exists = q.RecordCount() == 1;
    q.Close();
    return exists;
}

std::vector<std::string> TPdmList::MissingStoredProcedures()
{
    std::vector<std::string> missing;
    TVxFBDataSet& q = DataSet("fqStoredProcExists");
    for (const auto& name : RequiredProcedures()) {
        // The one dataset serves every name in turn: the parameter is set before Open, and the
        // dataset is closed again before the next pass.
        q.ParamByName("proc_name").SetAsString(name);
        q.Open();
        if (q.IsEmpty())
            missing.push_back(name);
        q.Close();
    }
    // Ends the transaction the catalogue was read in. Other work pending in ibtList would be
    // committed with it, so call this when there is none, as OpenList does right after connecting.
    ibtList.Commit();
    return missing;
}

std::string TPdmList::MissingProcedureMessage(const std::vector<std::string>& missing, const std::string& phone)
{
    std::string text = "Your list is missing a vital stored procedure and needs to be repaired. Please contact "
                       "Vextorial Client Solutions at " +
                       phone + " for assistance and report the following: \r\n\r\n";
    // Going through the required names instead of the missing ones keeps the order fixed and
    // leaves out names that are not required.
    for (const auto& name : RequiredProcedures())
        if (std::find(missing.begin(), missing.end(), name) != missing.end())
            text += "The " + name + " stored procedure is missing.\r\n\r\n";
    return text;
}

// Adds the running program's version as the newest log entry, against which the next OpenList
// compares. The list must be open and have the version log table.
void TPdmList::AppendVersionLog()
{
    TVxFBDataSet& log = DataSet("fdsVersionLog");
    log.Open();
    log.Append();
    // At most 30 characters of the version are stored.
    log.FieldByName("VERSION_TEXT").SetAsString(ProgramVersion.substr(0, 30));
    log.Post();
    log.Transaction().Commit();
    log.Close();
}

// Gives 0 both with no list open and with an empty schema table. Callers compare it with a minimum
// such as 64, so either case counts as older than every such limit.
int TPdmList::GetSchemaVersion()
{
    if (!IsListOpen())
        return 0;
    TVxFBDataSet& schema = DataSet("fdsSchema");
    schema.Open();
    schema.Last();
    const int number = schema.IsEmpty() ? 0 : schema.FieldByName("SCHEMA_ID").AsInteger();
    schema.Close();
    return number;
}

int TPdmList::GetConnectedUserCount()
{
    // Zero also passes WarnOtherUsersConnected, which asks for more than one program before it
    // warns.
    if (!IsListOpen())
        return 0;
    // Programs, not attachments: this program's configuration store holds
    // an attachment of its own beside dbcList. A server gives each
    // attachment's address with its own port ("10.0.0.5/41234"), so a
    // program is its host and process id.
    try {
        // Firebird fixes its monitoring tables at the first read in a transaction. A transaction
        // of its own for every count lets a repeated call see who has left since, and leaves
        // ibtList alone.
        TVxFBTransaction tr(dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(dbcList, tr);
        // Cutting the address at the slash drops the port, so two attachments of process 812 from
        // ports 41234 and 41240 on one host make one row. A local attachment without an address
        // counts under an empty host, and one without a client process id under the server's. The
        // system flag leaves out the engine's own attachments.
        q.SetSQL("select count(*) from (select distinct "
                 "case when position('/' in MON$REMOTE_ADDRESS) > 0 "
                 "then left(MON$REMOTE_ADDRESS, position('/' in MON$REMOTE_ADDRESS) - 1) "
                 "else coalesce(MON$REMOTE_ADDRESS, '') end as HOST, "
                 "coalesce(MON$REMOTE_PID, MON$SERVER_PID) as PID from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0)");
        q.ExecQuery();
        const int count = q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
        return count;
    } catch (const EVxException&) {
        // When the monitoring query fails, the number of attachments stands in. It is coarser,
        // because one program may hold several.
        return dbcList.AttachmentCount();
    }
}

bool TPdmList::WarnOtherUsersConnected(const std::string& operation)
{
    // The count includes this program, so the text shows n - 1: a count of 2 reads "1 other user
    // is", a count of 3 "2 other users are". Each Retry counts again; the result is true once
    // nobody else is left, and false as soon as the user gives up.
    for (int n = GetConnectedUserCount(); n > 1; n = GetConnectedUserCount()) {
        const std::string text = std::to_string(n - 1) + " other user" + (n < 3 ? " is" : "s are") +
                                 " connected to this list. The " + operation +
                                 " will not succeed if other users are connected.";
        if (vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbRetry | vxui::mbCancel) != vxui::mrRetry)
            return false;
    }
    return true;
}

void TPdmList::ShowActiveTransactions(const std::string& message)
{
    std::string text;
    if (!message.empty())
        text += message + "\r\n\r\n";
    text += "Active Transactions:\r\n\r\n";
    bool any = false;
    // Just the first entry spells out the pair type; the second is converted to it.
    for (auto [name, tr] : {std::pair<const char*, TVxFBTransaction*> {"ibtList", &ibtList}, {"ibtListSetup", &ibtListSetup}}) {
        if (tr->InTransaction()) {
            text += std::string(name) + "\r\n";
            any = true;
        }
    }
    if (!any)
        text += "None\r\n";
    vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK);
}

std::string TPdmList::GetListFileName() const
{
    if (!IsListOpen())
        throw EVxException("No List Open");
    // The name may hold either kind of slash, so the last of both is sought: "C:\Lists\Weekly.zcl"
    // gives "Weekly.zcl", and a name without a slash is returned whole.
    const std::string& name = dbcList.DatabaseName;
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string TPdmList::GetListPath() const
{
    if (!IsListOpen())
        throw EVxException("No list open");
    return dbcList.DatabaseName;
}

// Makes a fresh identifier and stores it in the open list's configuration. With no list open the
// result is empty and nothing is stored; without a configuration tree the identifier is returned
// but not kept.
std::string TPdmList::NewListID()
{
    if (!IsListOpen())
        return {};
    const std::string id = NewGuidString();
    if (ConfigTree)
        ConfigTree->List.Backup.ServiceList.GUID.SetAsString(id);
    return id;
}

void TPdmList::SetDefaultNewspaperType()
{
    if (ConfigTree)
        ConfigTree->List.Newspaper.Type.SetAsInt32(1);
}

// ---- new lists and restores -----------------------------------------------------

std::string TPdmList::CreateListFromTemplate(const std::string& newListPath, bool quiet)
{
    serviceFlag_ = false;
    const std::string folder = dmProgram ? dmProgram->ProgramFolder() : GetProgramDir();
    // The destination stays empty, so the new list's path travels as the list name and becomes the
    // target after its extension is set to ".zcl". The quiet flag is used twice: an existing file
    // is overwritten without a question, and an error is logged without a message box, leaving the
    // empty result as the sign of failure.
    return RestoreList(folder + "/" + kTemplateFileName, "", nullptr, newListPath, quiet, quiet);
}

std::string TPdmList::RestoreListToDataDir(const std::string& backupFile, IVxStatusProgress* dialog,
                                           bool exactDestination)
{
    const std::string dataDir = dmUser ? dmUser->GetDataDir() : TPdmUser::DefaultDataDir();
    // The data folder is a directory, so RestoreList adds the list's name to it even with
    // exactDestination; there the flag decides whether an existing list is overwritten without
    // asking.
    return RestoreList(backupFile, dataDir, dialog, "", exactDestination, IsUnattendedRunMode());
}

std::string TPdmList::RestoreListFile(const std::string& backupFile, bool exactDestination)
{
    return RestoreListToDataDir(backupFile, nullptr, exactDestination);
}

// Finds the file name for a restored list while its temporary copy is connected. The sources are
// tried in order: the name given, the configuration's list name, the version table, and at last
// the backup's own file name. The phase is written back step by step, so that an error report in
// RestoreList names the step that failed.
std::string TPdmList::RestoredListName(const std::string& given, const std::string& backupFile, std::string& phase)
{
    phase = "fetch list name";
    std::string name = Trim(given);
    const int schema = GetSchemaVersion();
    if (name.empty() && schema >= 64 && ConfigTree)
        name = PlainFileName(ConfigTree->List.Name.GetAsString());
    // Schemas 64 to 83 can hold the name in both places, so this query also serves them when the
    // configuration has none. From 84 on the table is not asked.
    if (name.empty() && schema < 84) {
        phase = "query list name";
        TVxFBQuery& q = Query("fbQuery");
        q.SetSQL("select LIST_NAME from TBL_VERSION_INFO");
        q.ExecQuery();
        if (!q.Eof() && !q.Fields(0).IsNull())
            name = PlainFileName(q.Fields(0).AsString());
        q.Close();
        ibtList.Commit();
    }
    // With no stored name, a backup called "Weekly.zcb" is restored as "Weekly.zcl".
    if (name.empty())
        name = fs::path(backupFile).filename().string();
    return WithListExtension(name);
}

namespace {

// The restored list is copied beside the list first, so that it takes the
// list's place by one rename under the engine's lock on the list.
void PutRestoredListInPlace(const std::string& restored, const std::string& target)
{
    // The copy stands in the target's own folder, because a rename cannot replace a file across
    // volumes.
    const std::string beside = TemporaryBeside(target, ".zcl");
    try {
        CopyFileOver(restored, beside);
        ReplaceListFile(beside, target);
    } catch (...) {
        std::error_code ignored;
        // Removing the leftover copy reports through an error code, so a failure here cannot hide
        // the exception being passed on.
        fs::remove(beside, ignored);
        throw;
    }
}

}  // namespace

// Restores a backup and returns the path of the list now in place, or an empty string when the
// restore failed or the user gave up. Errors after the first check are logged, shown unless
// noMessage is set, and not thrown. With exactDestination an existing target is replaced without a
// question.
std::string TPdmList::RestoreList(const std::string& backupFile, const std::string& destination,
                                  IVxStatusProgress* dialog, const std::string& listName, bool exactDestination,
                                  bool noMessage)
{
    // Puts the member back to its earlier value on every way out, including the exception thrown
    // just below.
    struct FlagScope {
        bool& flag;
        bool saved;
        ~FlagScope() { flag = saved; }
    } flagScope {exactDestination_, exactDestination_};
    exactDestination_ = exactDestination;

    std::string phase = "open list check";
    // Thrown outside the try block, so this one reaches the caller as an exception. The restore
    // needs dbcList for the temporary list and must not take it from an open one.
    if (IsListOpen())
        throw EVxException("Cannot restore while a list is open");

    // A list on a server is restored there, in place, once the backup
    // proved whole (TPdmBackup puts the list back when that fails); any
    // other into a temporary list first.
    const bool served = exactDestination_ && TVxFBDatabase::IsRemoteName(destination);
    const std::string temporary = served ? std::string() : UniqueWorkFile(".zcl");
    const std::string restoreInto = served ? destination : temporary;
    std::string via = "N/A";
    std::string target;
    bool restoredWhole = false;
    try {
        // An empty name here would leave the restore without a file to write to, so it is treated
        // as a failed restore and reported below.
        if (restoreInto.empty())
            throw EVxException("Unable to make a temporary file for the restore.");
        phase = "configure progress";
        bool restored = false;
        if (dialog) {
            dialog->SetTask("Restoring list from " + backupFile + "...");
            // Two steps: one after the backup is restored, one after the list's name is known.
            dialog->SetMax(2);
            dialog->SetThreadedCall(false);
            dialog->Show();
            phase = "restore w. existing progress";
            // Here "via" is handed over to be filled in for the error report; without a dialog it
            // stays "N/A".
            restored = BackupModule().RestoreListFrom(backupFile, restoreInto, via, dialog);
        } else {
            phase = "restore w. new progress";
            restored = BackupModule().RestoreList(backupFile, restoreInto);
        }
        // A list on a server was replaced in its place as it was restored.
        if (restored && served)
            ReachCommitPoint(TCommitPoint::ListRestored);
        if (dialog)
            dialog->AddProgress("*");
        if (restored && served) {
            // The server's list already stands in its final place, so there is no name to look up,
            // no question to ask and no copy to make.
            target = destination;
            restoredWhole = true;
        } else if (restored) {
            phase = "open temporary list";
            // ConnectList is used and not OpenList, because OpenList would store the temporary
            // file's name as the list name just before it is read, and would refuse a list that
            // lacks a vital procedure.
            ConnectList(temporary);
            std::string name;
            try {
                name = RestoredListName(listName, backupFile, phase);
            } catch (...) {
                DisconnectList();
                throw;
            }
            // The temporary list must be disconnected before its file is copied below, and dbcList
            // is then free again for the caller.
            DisconnectList();

            // With the name "Weekly.zcl", the folder "D:/Lists" gives "D:/Lists/Weekly.zcl". A
            // destination that is not a folder is taken as the full file name just when it is
            // exact; otherwise the name is added to it. With no destination the name itself is the
            // path.
            if (destination.empty())
                target = name;
            else if (std::error_code ec; fs::is_directory(destination, ec) || !exactDestination_)
                target = destination + "/" + name;
            else
                target = destination;
            if (dialog)
                dialog->AddProgress("*");

            phase = "prompt for overwrite";
            std::error_code ec;
            // The question is asked just when the target exists and the destination is not exact.
            if (fs::exists(target, ec) && !exactDestination_ &&
                vxui::MessageDlg(name + " already exists.\r\n\nDo you want to overwrite it?",
                                 vxui::MsgDlgType::mtWarning, vxui::mbYesNo) != vxui::mrYes) {
                // After a No, the first free name is suggested: "Weekly.zcl" leads to "Weekly copy
                // 1.zcl", or to "Weekly copy 2.zcl" when that exists too.
                const std::string base = fs::path(target).replace_extension().string();
                std::string candidate;
                for (int n = 1;; ++n) {
                    candidate = base + " copy " + std::to_string(n) + ".zcl";
                    if (!fs::exists(candidate, ec))
                        break;
                }
                // The suggestion can be changed by the chooser. An empty answer, or no chooser at
                // all, leaves the target empty, so nothing is put in place and the result is empty
                // without an error message.
                target = ChooseRestoreFile ? ChooseRestoreFile(candidate) : std::string();
            }
            if (!target.empty()) {
                phase = "copy temporary to list";
                PutRestoredListInPlace(temporary, target);
                // Reached after the list has taken its place, so the commit point stands for a
                // finished replacement.
                ReachCommitPoint(TCommitPoint::ListRestored);
                restoredWhole = true;
            }
        }
    } catch (const std::exception& e) {
        // The failure may have come while the temporary list was connected; it has to be closed
        // before its file is removed below.
        if (IsListOpen())
            DisconnectList();
        // The report names all four places: the backup, the file it passed through, where it was
        // restored into, and the target as far as it was known by then.
        const std::string message = "An error occurred while trying to restore your list during the " + phase +
                                    " phase.\r\n\nFrom: " + backupFile + "\r\n\nVia: " + via +
                                    "\r\n\nInto: " + restoreInto + "\r\n\nTo: " + target + "\r\n\n" + e.what();
        Log(message);
        if (!noMessage)
            vxui::MessageDlg(message, vxui::MsgDlgType::mtError, vxui::mbCancel);
        restoredWhole = false;
    }
    std::error_code ignored;
    // The temporary list goes whether the restore succeeded or not. On a server there was none,
    // and the name is empty.
    if (!temporary.empty())
        fs::remove(temporary, ignored);
    if (dialog)
        dialog->Hide();
    // Also empty when the backup module reported failure without throwing.
    return restoredWhole ? target : std::string();
}

// ---- backups ------------------------------------------------------------------

// A served list a restore left shut or part replaced is named, with its
// backup, instead of being opened; at the screen the user may have it put
// back first.
void TPdmList::PutBackLeftList(const TUnfinishedRestore& restore)
{
    // Coming back from here means the list was put back and may be opened; each other outcome
    // throws, which stops OpenList before it connects.
    const std::string text = UnfinishedRestoreText(restore);
    Log(text);
    // An unattended run skips the question, which nobody could answer, and goes straight to the
    // exception at the end.
    if (!TPVxUserData().IsUnattendedOrBurnTest() &&
        vxui::MessageDlg(text + "\r\n\nPut the list back as it was before that restore now?",
                         vxui::MsgDlgType::mtWarning, vxui::mbYesNo) == vxui::mrYes) {
        std::unique_ptr<IVxStatusProgress> dialog = MakeProgressDialog ? MakeProgressDialog() : NewStatusProgress();
        dialog->SetTask("Putting the list " + restore.Database + " back as it was...");
        dialog->Show();
        if (BackupModule().PutBackUnfinishedRestore(restore, dialog.get())) {
            dialog->Hide();
            return;
        }
        // The dialog stays up after a failure, so that its messages can be read before the
        // exception is raised.
        dialog->FinishAndWait();
        throw EVxException(text + " It could not be put back.");
    }
    throw EVxException(text + " To put it back, open the list in Roriravidev at the screen and answer Yes.");
}

std::string TPdmList::AutoBackupName(const std::string& listFileName, const std::string& kindText, TDateTime day,
                                     int n)
{
    // Cuts the four characters of ".zcl", so "Weekly.zcl" starts the backup's name with "Weekly",
    // followed by the kind, the ISO day and the number. FindLatestBackup builds its prefix in the
    // same way, and the two must stay alike.
    const std::string base = listFileName.size() > 4 ? listFileName.substr(0, listFileName.size() - 4) : "";
    return base + " " + kindText + " " + DateToISO(day) + " " + std::to_string(n) + ".zcb";
}

int TPdmList::BackupList(TListBackupKind kind, const std::string& detail, bool force)
{
    // In the support modes a backup that is not forced is skipped but reported as done, so the
    // work that asked for it goes on. The cleared file name is what tells a caller that none was
    // made.
    if (IsSupportRunMode() && !force) {
        lastBackupFile_.clear();
        return bsBackupOK;
    }
    std::string file;
    try {
        file = NewBackupFile(kind, detail);
    } catch (const EVxException& e) {
        // A call with no list open is the caller's mistake and is passed on. With a list open,
        // trouble in preparing the name becomes an ordinary failed backup.
        if (!IsListOpen())
            throw;
        Log(e.what());
        return bsBackupFailed;
    }
    return BackupListTo(file);
}

// Chooses the name of the next backup in the list's own backups folder and remembers it in
// lastBackupFile_. The file itself is written later by BackupListTo.
std::string TPdmList::NewBackupFile(TListBackupKind kind, const std::string& detail)
{
    std::string kindText = ListBackupKindName(kind);
    if (!detail.empty())
        kindText += "-" + detail;
    // Pruning comes before the numbers are tried, so the search below sees the folder as pruning
    // left it.
    BackupModule().PruneBackups();
    const std::string listFile = GetListFileName();
    // Asking with true gives the list a stamp if it has none that fits, because the folder belongs
    // to the list's identity.
    const std::string folder = OwnBackupsFolder(BackupOwner(true));
    std::string candidate;
    std::error_code ec;
    // Numbers start at 1 for each kind, detail and day; the first name not yet on disk is taken,
    // so an earlier backup is not overwritten.
    for (int n = 1;; ++n) {
        std::this_thread::yield();
        candidate = folder + "/" + AutoBackupName(listFile, kindText, WorkingToday(), n);
        if (!fs::exists(candidate, ec))
            break;
    }
    lastBackupFile_ = candidate;
    return candidate;
}

int TPdmList::BackupListTo(const std::string& backupFile)
{
    TPdmBackup& backup = BackupModule();
    std::unique_ptr<IVxStatusProgress> dialog =
        MakeProgressDialog ? MakeProgressDialog() : NewStatusProgress();
    dialog->SetTask("Backing up " + GetListPath() + " to " + backupFile);
    dialog->SetMax(2000);
    dialog->Show();
    const int status = backup.BackupCompressed(backupFile, GetListPath(), dialog.get());
    // A good backup closes its dialog at once; after any other status it stays until the user has
    // seen what went wrong.
    if (status == bsBackupOK)
        dialog->Hide();
    else
        dialog->FinishAndWait();
    return status;
}

std::string TPdmList::FindLatestBackup(TListBackupKind kind)
{
    const std::string listFile = GetListFileName();
    // The prefix ends with the kind, so backups with a detail after it, joined by a hyphen, are
    // found as well as those without.
    const std::string prefix =
        listFile.substr(0, listFile.size() > 4 ? listFile.size() - 4 : 0) + " " + ListBackupKindName(kind);
    // Looking up passes false: a list without a fitting stamp is searched for by its places and is
    // not written to.
    return LatestOwnBackup(BackupOwner(false), prefix);
}

bool TPdmList::IsOwnBackup(const std::string& backupFile)
{
    // The leading colons call the free function; without them the name would be looked up as this
    // method.
    return ::IsOwnBackup(BackupOwner(false), backupFile);
}

// Describes whose backups belong to the open list: the places it is known by and, when it fits,
// the stamp kept in its TBL_CONFIG. With give set, a missing or foreign stamp is replaced by a new
// one, which writes to the list; without it the list is just read.
TListBackupOwner TPdmList::BackupOwner(bool give)
{
    const std::string path = GetListPath();
    TListBackupOwner owner;
    // The form from ListPlace comes first, because the stamp is tested against the front entry.
    // The path as opened is added when it differs, so backups recorded under either form are
    // found.
    owner.Places = {ListPlace(path)};
    if (path != owner.Places.front())
        owner.Places.push_back(path);
    std::string stamp;
    {
        // A short read transaction of its own, ended before the write below begins and separate
        // from the work in ibtList.
        TVxFBTransaction tr(dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(dbcList, tr);
        q.SetSQL("select KEY_VALUE from TBL_CONFIG where KEY_NAME = :KEY_NAME");
        q.ParamByName("KEY_NAME").SetAsString(kBackupIdentityKey);
        q.ExecQuery();
        if (!q.Eof())
            stamp = Trim(q.Fields(0).AsString());
        q.Close();
        tr.Commit();
    }
    if (StampBelongsAt(stamp, owner.Places.front())) {
        owner.Stamp = stamp;
        return owner;
    }
    // Without a fitting stamp the places alone identify the list.
    if (!give)
        return owner;
    // A copy standing elsewhere keeps its own list's stamp no longer.
    stamp = NewGuidString();
    if (stamp.empty())
        throw EVxException("Unable to give the list " + path + " an identity for its backups.");
    TVxFBTransaction tr(dbcList, TVxFBTransaction::Mode::ReadWrite);
    TVxFBQuery q(dbcList, tr);
    // Matching on KEY_NAME makes this replace an old stamp instead of adding a second row for the
    // same key.
    q.SetSQL("update or insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values (:KEY_NAME, :KEY_VALUE) "
             "matching (KEY_NAME)");
    q.ParamByName("KEY_NAME").SetAsString(kBackupIdentityKey);
    q.ParamByName("KEY_VALUE").SetAsString(stamp);
    q.ExecQuery();
    // Committed before the stamp is handed out, so no backup is filed under an identity the list
    // did not keep.
    tr.Commit();
    owner.Stamp = stamp;
    return owner;
}

void TPdmList::GiveBackupIdentity()
{
    // A list that cannot be written to now can still be used: the failure is logged, and
    // NewBackupFile asks for the identity again.
    try {
        BackupOwner(true);
    } catch (const std::exception& e) {
        Log(std::string("The list has no identity for its backups yet; its first backup gives it: ") + e.what());
    }
}

// ---- message set-up fields -------------------------------------------------------

std::string TPdmList::MessageTitle(int msgNo, int msgTypeId)
{
    // Numbers out of range do not throw but show in the title: message 4 of type 1 reads "Invalid
    // MSG_NO (4) Renewal Message".
    std::string frequency;
    switch (msgNo) {
    case 1: frequency = "Weekly"; break;
    case 2: frequency = "Every Two Weeks"; break;
    case 3: frequency = "Monthly"; break;
    default: frequency = "Invalid MSG_NO (" + std::to_string(msgNo) + ")";
    }
    std::string type;
    switch (msgTypeId) {
    case 1: type = "Renewal Message"; break;
    case 2: type = "New Subscriber Message"; break;
    case 3: type = "Gift Subscription Message"; break;
    default: type = "Invalid MSG_TYPE_ID (" + std::to_string(msgTypeId) + ")";
    }
    return frequency + " " + type;
}

std::string TPdmList::MessageSampleText(const std::string& msg)
{
    // Trimming comes first, so a message that starts with blank lines still shows its first line
    // of text. "Thank you" with a second line below it gives "Thank you...".
    std::string text = Trim(msg);
    if (const auto crlf = text.find("\r\n"); crlf != std::string::npos)
        text.erase(crlf);
    text = text.substr(0, 40);
    // The dots follow every sample that is not empty, including one shorter than 40 characters.
    return text.empty() ? text : text + "...";
}

int TPdmList::MessageNumber(int msgId)
{
    // Message ids run in groups of six, so ids 1 to 6 give 1 to 6, 7 gives 1 again and 12 gives 6.
    // The remainder 0 stands for the sixth of its group.
    const int n = msgId % 6;
    return n == 0 ? 6 : n;
}
