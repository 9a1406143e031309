// The import data module (see TPdmImport.h).
#include "import/data/TPdmImport.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"

namespace {

struct TImportTable {
    const char* name;
    const char* table;
    const char* key;
    const char* generator;  // "" when the converter sets the key
};

// The module's datasets, keys and generators.
constexpr TImportTable kTables[] = {
    {"idsAddress", "TBL_ADDRESS", "ADDRESS_ID", "GEN_TBL_ADDRESS_ID"},
    {"idsAgent", "TBL_AGENT", "AGENT_ID", "GEN_TBL_AGENT_ID"},
    {"idsAgentStats", "TBL_AGENT_STATS", "AGENT_STATS_ID", "GEN_TBL_AGENT_STATS_ID"},
    {"idsRack", "TBL_RACK", "RACK_ID", "GEN_TBL_RACK_ID"},
    {"idsRackStats", "TBL_RACK_STATS", "RACK_STATS_ID", "GEN_TBL_RACK_STATS_ID"},
    {"idsContractor", "TBL_CONTRACTOR", "CONTRACTOR_ID", "GEN_TBL_CONTRACTOR_ID"},
    {"idsContractorStats", "TBL_CONTRACTOR_STATS", "CONTRACTOR_STATS_ID", "GEN_TBL_CONTRACTOR_STATS_ID"},
    {"idsDelvRoute", "TBL_DELIVERY_ROUTE", "DELIVERY_ROUTE_ID", "GEN_TBL_DELIVERY_ROUTE_ID"},
    {"idsDelvRouteStats", "TBL_DELIVERY_ROUTE_STATS", "DELIVERY_ROUTE_STATS_ID", "GEN_TBL_DELIVERY_ROUTE_STATS_ID"},
    {"idsMemo", "TBL_MEMO", "MEMO_ID", "GEN_TBL_MEMO_ID"},
    {"idsIncomeTran", "TBL_INCOME_TRANSACTION", "INCOME_TRANSACTION_ID", "GEN_TBL_INCOME_TRANSACTION_ID"},
    {"idsPayments", "TBL_PAYMENT", "PAYMENT_ID", "GEN_TBL_PAYMENT_ID"},
    {"idsRates", "TBL_RATE", "RATE_ID", ""},
    {"idsPromoRates", "TBL_PROMO_RATE", "RATE_ID", ""},
    {"idsInsert", "TBL_INSERT", "INSERT_ID", "GEN_TBL_INSERT_ID"},
    {"idsInsertRoute", "TBL_INSERT_ROUTE", "INSERT_ROUTE_ID", "GEN_TBL_INSERT_ROUTE_ID"},
    {"idsAddressCode", "TBL_ADDRESS_CODE", "ADDRESS_CODE_ID", ""},
    {"idsPayCode", "TBL_PAYMENT_CODE", "PAYMENT_CODE_ID", ""},
    {"idsStartReason", "TBL_START_REASON", "START_REASON_ID", ""},
    {"idsStopReason", "TBL_STOP_REASON", "STOP_REASON_ID", ""},
    {"idsBDRSet", "TBL_BDR_SET", "BDR_SET_ID", ""},
    {"idsBDRRoute", "TBL_BDR_ROUTE", "BDR_ROUTE_ID", "GEN_TBL_BDR_ROUTE_ID"},
    {"idsBDRDrop", "TBL_BDR_DROP", "BDR_DROP_ID", "GEN_TBL_BDR_DROP_ID"},
    {"idsSDRoute", "TBL_SD_ROUTE", "SD_ROUTE_ID", "GEN_TBL_SD_ROUTE_ID"},
    {"idsSDDrop", "TBL_SD_DROP", "SD_DROP_ID", "GEN_TBL_SD_DROP_ID"},
    {"idsMssg", "TBL_MSG", "MSG_ID", "GEN_TBL_MSG_ID"},
    {"idsPSTLExcptData", "TBL_POSTAL_EXCEPTION_DATA", "POSTAL_EXCEPTION_DATA_ID", "GEN_TBL_POSTAL_EX_DATA_ID"},
    {"idsSatSmplBndl", "TBL_SAT_SAMP_BUNDLE", "SAT_SAMP_BUNDLE_ID", "GEN_TBL_SAT_SAMP_BUNDLE_ID"},
    {"idsZip5DGName", "TBL_ZIP_5DIGIT_NAME", "ZIP_5DIGIT", ""},
    {"idsSortCtrl2c", "TBL_SORT_CONTROL_2C", "SORT_CONTROL_2C_ID", "GEN_TBL_SORT_CONTROL_2C_ID"},
    {"idsSortCtrl3c", "TBL_SORT_CONTROL_3C", "SORT_CONTROL_3C_ID", "GEN_TBL_SORT_CONTROL_3C_ID"},
    {"idsSubSched", "TBL_SUB_SCHEDULE", "SUB_SCHEDULE_ID", "GEN_TBL_SUB_SCHEDULE_ID"},
    {"idsCDRADeflts", "TBL_CDRA_DEFAULT", "CDRA_DEFAULT_ID", "GEN_TBL_CDRA_DEFAULT_ID"},
    {"idsAuditReprt", "TBL_AUDIT_REPORTING", "AUDIT_REPORTING_ID", "GEN_TBL_AUDIT_REPORTING_ID"},
    {"idsUDF", "TBL_UDF", "UDF_ID", ""},
    {"idsSHOPPERCoverage", "TBL_SHOPPER_COVERAGE", "SHOPPER_COVERAGE_ID", ""},
    {"idsPostalSortFiles", "TBL_POSTAL_REP_ARCHIVE", "POSTAL_REP_ARCHIVE_ID", "GEN_TBL_POSTAL_REP_ARCHIVE_ID"},
    {"idsLReports", "TBL_REPORT", "REPORT_ID", ""},
};

bool OpenedByItsConverter(const std::string& name) { return name == "idsSHOPPERCoverage" || name == "idsPromoRates"; }

}  // namespace

TPdmImport::TPdmImport(TVxFBDatabase& list, TVxFBDatabase* system)
    : ibtImport(list, TVxFBTransaction::Mode::ReadWrite), list_(list), system_(system)
{
    for (const TImportTable& t : kTables)
        dataSets_[t.name] = std::make_unique<TImportDataSet>(t.name, t.table, t.key, t.generator);
    reportCategories_ = std::make_unique<TImportDataSet>("idsrprtcat", "TREL_REPORT_CATEGORY", "REPORT_CATEGORY_ID", "");
    if (system_) ibipsystem = std::make_unique<TVxFBTransaction>(*system_, TVxFBTransaction::Mode::ReadWrite);
}

TPdmImport::~TPdmImport()
{
    CloseListDataSets();
    reportCategories_.reset();
}

const std::vector<std::string>& TPdmImport::ListDataSetNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const TImportTable& t : kTables) all.push_back(t.name);
        return all;
    }();
    return names;
}

TImportDataSet& TPdmImport::DataSet(const std::string& name)
{
    const auto found = dataSets_.find(name);
    if (found == dataSets_.end()) throw EVxException("dmImport: no dataset " + name);
    return *found->second;
}

TImportDataSet& TPdmImport::idsrprtcat()
{
    if (!ibipsystem) throw EVxException("dmImport: the report categories' database is not connected");
    if (!reportCategories_->Active()) reportCategories_->Open(*system_, *ibipsystem);
    return *reportCategories_;
}

void TPdmImport::OpenListDataSets()
{
    for (const std::string& name : ListDataSetNames())
        if (!OpenedByItsConverter(name)) DataSet(name).Open(list_, ibtImport);
}

void TPdmImport::CatchUpGenerators()
{
    for (auto& [name, dataSet] : dataSets_) dataSet->CatchUpGenerator();
}

void TPdmImport::SetLettersBlankedHandler(
    const std::function<void(const TImportDataSet&, const std::string&, const std::string&)>& handler)
{
    for (auto& [name, dataSet] : dataSets_) dataSet->OnLettersBlanked = handler;
}

void TPdmImport::CloseListDataSets()
{
    for (auto& [name, dataSet] : dataSets_) dataSet->Close();
}
