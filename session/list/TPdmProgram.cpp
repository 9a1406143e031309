// TPdmProgram: the program database and the program's surroundings (see
// TPdmProgram.h).
#include "session/list/TPdmProgram.h"

#include "base/VxException.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/fb/TVxFBLogin.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/registry/Registry.h"
#include "session/list/VxNamedDataSets.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

TPdmProgram* dmProgram = nullptr;

namespace {

// The datasets of the program database, all read-only on fbtProgram.
constexpr TVxDataSetDef kProgramDataSets[] = {
    {"fdsPrune", "select PRUNE_ID, PRUNE_CONFIG, PRUNE_DESCRIPTION, PRUNE_EXPRESSION, PRUNE_CHANGE_LOG "
                 "from TLKP_PRUNE order by PRUNE_DESCRIPTION", nullptr, nullptr, 0},
    {"fdsUpdate", "select * from TBL_LISTMETA_UPDATE where SCHEMA_VERSION > :SCHEMA_VERSION "
                  "order by TABLE_NAME, FIELD_NAME, SCHEMA_VERSION", nullptr, nullptr, 0},
    {"fdsSchema", "select SCHEMA_ID from TBL_SCHEMA", nullptr, nullptr, 0},
    {"idsPrinterDef", "select * from TBL_PRINTER_DEF", nullptr, nullptr, 0},
    {"idsReports", "select * from TBL_REPORT", nullptr, nullptr, 0},
    {"ibtRptCategory", "select * from TLKP_CATEGORY", nullptr, nullptr, 0},
    {"ibtRptCatRel", "select * from TREL_REPORT_CATEGORY", nullptr, nullptr, 0},
    {"fdsSubscriberFilter", "select * from TLKP_SUBSCRIBER_FILTER where SUBSCRIBER_FILTER_ID = :FILTER_ID",
     nullptr, nullptr, 0},
    {"fdsSubFilterList", "select * from TLKP_SUBSCRIBER_FILTER order by FILTER_DESCRIPTION", nullptr, nullptr, 0},
    {"fdsLookupNR", "select * from TLKP_NOTIFY_REPORT where NOTIFY_REPORT_ID >= :MIN_ID order by NOTIFY_REPORT_ID",
     nullptr, nullptr, 0},
    {"fdsLkInsertRouteType", "select * from TLKP_INSERT_ROUTE_TYPE where INSERT_ROUTE_TYPE_ID < :PARAMETER",
     nullptr, nullptr, 0},
    {"ibtNoticeType", "select * from TLKP_NOTICE_TYPE where NOTICE_TYPE_ID <> 4", nullptr, nullptr, 0},
    {"ibtForm2c", "select * from TLKP_FORM_2C", nullptr, nullptr, 0},
    {"ibtForm3c", "select * from TLKP_FORM_3C", nullptr, nullptr, 0},
    {"pFIBDataSet1", "select * from TLKP_FORM_3C", nullptr, nullptr, 0},
    {"ibtSackLabelPrinter", "select * from TLKP_SACK_LABELS_PRINTER", nullptr, nullptr, 0},
    {"ibtSckLblsPrntr", "select * from TLKP_SACK_LABELS_PRINTER", nullptr, nullptr, 0},
    {"ibtSackLabelLine2", "select * from TLKP_NEWS_OR_PERIODICAL", nullptr, nullptr, 0},
    {"ibtNewsPer", "select * from TLKP_NEWS_OR_PERIODICAL", nullptr, nullptr, 0},
    {"ibtSortType", "select * from TLKP_SORT_TYPE", nullptr, nullptr, 0},
    {"pFIBDataSet3", "select * from TLKP_SORT_TYPE", nullptr, nullptr, 0},
    {"ibtStdMailDelivery", "select * from TLKP_STD_MAIL_DELIVERY", nullptr, nullptr, 0},
    {"pFIBDataSet2", "select * from TLKP_STD_MAIL_DELIVERY", nullptr, nullptr, 0},
    {"ibtCustomFieldType", "select * from TLKP_UDF_TYPE", nullptr, nullptr, 0},
    {"fdsLkUDF", "select * from TLKP_UDF_TYPE", nullptr, nullptr, 0},
    {"ibtExtendType", "select * from TLKP_EXTEND_TYPE", nullptr, nullptr, 0},
    {"ibtNameType", "select * from TLKP_NAME_TYPE", nullptr, nullptr, 0},
    {"ibtNoticeDeliveryType", "select * from TLKP_NOTICE_DELIVERY_TYPE", nullptr, nullptr, 0},
    {"ibtNPDeliveredBy", "select * from TLKP_NP_DELIVERED_BY", nullptr, nullptr, 0},
    {"ibtNPPayType", "select * from TLKP_NP_PAY_TYPE", nullptr, nullptr, 0},
    {"ibtNPStatus", "select * from TLKP_NP_STATUS", nullptr, nullptr, 0},
    {"ibtPAFlag", "select * from TLKP_PA_FLAG", nullptr, nullptr, 0},
    {"ibtSHOPPERDeliveredBy", "select * from TLKP_SHOPPER_DELIVERED_BY", nullptr, nullptr, 0},
    {"ibtSHOPPERStatus", "select * from TLKP_SHOPPER_STATUS", nullptr, nullptr, 0},
    {"ibtFirmOrder", "select * from TLKP_FIRM_ORDER", nullptr, nullptr, 0},
    {"fdsLookupPostalException", "select * from TLKP_POSTAL_EXCEPTION order by POSTAL_EXCEPTION_ID", nullptr,
     nullptr, 0},
    {"fdsLookupPostalExceptionType", "select * from TLKP_POSTAL_EXCEPTION_TYPE", nullptr, nullptr, 0},
    {"fdsLookupSchedule", "select * from TLKP_SCHEDULE_TYPE", nullptr, nullptr, 0},
    {"fdsLookupNF", "select * from TLKP_NOTIFY_FREQUENCY", nullptr, nullptr, 0},
    {"fdsLookupNC", "select * from TLKP_NOTIFY_COUNT", nullptr, nullptr, 0},
    {"fdsLkMsgType", "select * from TLKP_MSG_TYPE", nullptr, nullptr, 0},
    {"fdsLkMsgNo", "select * from TLKP_MSG_NO", nullptr, nullptr, 0},
    {"fdsLkMemoType", "select * from TLKP_MEMO_TYPE", nullptr, nullptr, 0},
    {"fdsRecPart", "select * from TLKP_RECORD_PART", nullptr, nullptr, 0},
    {"fdsLkDropBDR", "select * from TLKP_BDR_DROP_TYPE", nullptr, nullptr, 0},
    {"fdsLkMemoRouteType", "select * from TLKP_MEMO_ROUTE_TYPE", nullptr, nullptr, 0},
    {"ibtAddressSelectType", "select * from TLKP_ADDRESS_SELECT_TYPE", nullptr, nullptr, 0},
    {"fdsLookupAutopayFrequency", "select * from TLKP_AUTOPAY_FREQUENCY order by AUTOPAY_TERM_LENGTH", nullptr,
     nullptr, 0},
    {"fdsLkAddrType", "select * from TLKP_ADDRESS_TYPE", nullptr, nullptr, 0},
    {"fdsLkCassStatus", "select * from TLKP_CASS_STATUS", nullptr, nullptr, 0},
    {"fdsLkMailEntryType", "select * from TLKP_MAIL_ENTRY_TYPE", nullptr, nullptr, 0},
    {"fdsLkMailingForm", "select * from TLKP_MAILING_FORM", nullptr, nullptr, 0},
    {"fdsLookupMUM", "select * from TLKP_MOVE_UPDATE_METHOD", nullptr, nullptr, 0},
    {"fdsLkRateUnit", "select * from TLKP_TERM_UNIT", nullptr, nullptr, 0},
};

// Lookups that fetch every row when they open (moving to the last row and
// back to the first).
constexpr const char* kFetchAllOnOpen[] = {
    "ibtCustomFieldType", "ibtExtendType",    "ibtNameType",      "ibtNoticeType",    "ibtNoticeDeliveryType",
    "ibtNPDeliveredBy",   "ibtNPPayType",     "ibtPAFlag",        "ibtSHOPPERStatus", "ibtFirmOrder",
};

void gotoLast(TVxFBDataSet& ds)
{
    ds.Last();
    ds.First();
}

}  // namespace

TPdmProgram::TPdmProgram() : ProgramName("Vextorial Roriravidev")
{
    dmProgram = this;
    dbcProgram.SQLDialect = 3;
    dataSets_ = std::make_unique<TVxNamedDataSets>(dbcProgram, std::vector<TVxFBTransaction*> {&fbtProgram},
                                                   kProgramDataSets);
    dataSets_->OnCreate = [](const std::string& name, TVxFBDataSet& ds) {
        for (const char* fetchAll : kFetchAllOnOpen)
            if (name == fetchAll)
                ds.AfterOpen = gotoLast;
        if (name == "fdsSubscriberFilter")
            ds.AfterOpen = [](TVxFBDataSet& d) { d.First(); };  // fdsSubscriberFilterAfterOpen
    };
}

TPdmProgram::~TPdmProgram()
{
    dataSets_.reset();
    dbcProgram.Disconnect();
    RemoveEnginePrivateCopy(dbcProgram.DatabaseName);
    if (dmProgram == this)
        dmProgram = nullptr;
}

std::string TPdmProgram::ProgramFolder() const
{
    return programFolder_.empty() ? GetProgramFolder() : programFolder_;
}

int TPdmProgram::BeforeConnectPauseMs()
{
    const char* set = std::getenv("VX_PROGRAM_CONNECT_PAUSE_MS");
    if (!set || !*set)
        return kBeforeConnectPauseMs;
    char* end = nullptr;
    const long ms = std::strtol(set, &end, 10);
    return *end == '\0' && ms >= 0 && ms <= kBeforeConnectPauseMs ? int(ms) : kBeforeConnectPauseMs;
}

void TPdmProgram::dbcProgramBeforeConnect()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(BeforeConnectPauseMs()));
    const std::string file = ProgramFolder() + "/Roriravidev.fdb";
    std::error_code ec;
    if (!fs::exists(file, ec))
        throw EVxException("Unable to locate program database at " + fs::absolute(file, ec).string());
    // Other users, and other processes with their own lock folder, open
    // copies of their own.
    dbcProgram.DatabaseName = EnginePrivateCopy(file);
    // The program database's login is a setting (ISC_USER/ISC_PASSWORD)
    // with the program's former built-in values as its default.
    dbcProgram.Login = DefaultDatabaseLogin();
}

void TPdmProgram::DataModuleCreate()
{
    dmProgram = this;
    ProgramName = "Vextorial Roriravidev";
    for (int attempt = 1;; ++attempt) {
        try {
            dbcProgramBeforeConnect();
            dbcProgram.Connect();
            return;
        } catch (const std::exception&) {
            if (attempt >= kConnectAttempts)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
        }
    }
}

std::string TPdmProgram::GetClientLibraryPath(bool preferDevelopmentFolder) const
{
    const std::string name = GetFBClientLibName();
    const std::string folder = ProgramFolder();
    std::error_code ec;
    const std::string first = preferDevelopmentFolder ? folder + "/devdll/" + name : folder + "/" + name;
    if (fs::exists(first, ec))
        return first;
    if (fs::exists(folder + "/devdll/" + name, ec))
        return folder + "/devdll/" + name;
    return name;
}

bool TPdmProgram::GetIsBetaVersion() const
{
    return (ProgramFolder() + "/").find("/Beta/") != std::string::npos;
}

std::string TPdmProgram::GetMachineID() const
{
    const char* key = "\\Software\\Vextorial\\";
    std::string id;
    {
        vxreg::Registry reg(vxreg::RootKey::LocalMachine);
        if (reg.OpenKeyReadOnly(key) && reg.ValueExists("SystemID"))
            id = reg.ReadString("SystemID");
    }
    if (id.empty() || id.front() != '{') {
        // A new machine has no key yet (nor a hive): the first identity makes it.
        vxreg::Registry reg(vxreg::RootKey::LocalMachine);
        reg.OpenKey(key, true);
        id = NewGuidString();
        reg.WriteString("SystemID", id);
    }
    return id;
}

TVxFBDataSet& TPdmProgram::DataSet(const std::string& name) { return dataSets_->Get(name); }

int TPdmProgram::GetSchemaNumber()
{
    TVxFBDataSet& schema = DataSet("fdsSchema");
    schema.Open();
    schema.Last();
    const int number = schema.IsEmpty() ? 0 : schema.FieldByName("SCHEMA_ID").AsInteger();
    schema.Close();
    return number;
}
