/*
 * Reads, counts and changes the smart sampling table through queries that all run on the member
 * transaction, so a later read sees what an earlier Exec changed, and nothing here commits or
 * rolls back. Reads of whole rows pass through Read, which turns database nulls into empty texts
 * and zeros; ReadView, ZipRows and AllZips differ only in the condition they add. BuildSamplingXml
 * takes its rows from ReadView and writes them out as text lines. The options travel separately,
 * as configuration keys, and are not part of that transaction's statements.
 */
#include "listconfig/sampling/TPdmSmartSampling.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBValue.h"
#include "platform/ui/QtText.h"
#include "session/list/VxMainConfig.h"

#include <QXmlStreamWriter>

namespace {

// Read picks the columns by position, 0 for SMART_SAMPLING_ID to 12 for LAST_SAMPLED, so a column
// added, dropped or moved here must be matched there. The closing space lets the callers append
// their "where" directly.
const char* const kSelectRows =
    "select SMART_SAMPLING_ID, ZIP_5, POST_OFFICE, CARRT, PARENT_ID, SAMPLING, LABELED, SUBSCRIBERS, SAMPLES, "
    "DELSTATS_MAX, AUTO_ADDED, OVERRIDE, LAST_SAMPLED from TBL_SMART_SAMPLING ";

// Possible sample addresses: certified, not stopped, delivered, and not a
// paying subscriber.
const char* const kSampleCondition =
    "(CASS_STATUS = 5000 or CASS_STATUS between :MIN_CASS_STATUS and 4000) and STOP_FLAG = 'F' and "
    "NP_DELIVERED_BY_ID < 4 and (NP_STATUS_ID > 1 or (NP_STATUS_ID = 1 and NP_PAY_TYPE_ID = 4))";

// Every value is bound as text, and a name the statement does not contain is skipped without an
// error, so a misspelled parameter name goes unnoticed here.
void Bind(TVxFBQuery& q, const std::map<std::string, std::string>& params)
{
    for (const auto& [name, value] : params)
        if (TVxFBParam* p = q.FindParam(name)) p->SetAsString(value);
}

// Null and the empty text become the same here. A row's empty sampling can therefore mean a null
// SAMPLING, which the SQL of ReadView still tells apart.
std::string Text(TVxFBQuery& q, int column)
{
    return q.Fields(column).IsNull() ? std::string() : q.Fields(column).AsString();
}

// Null becomes 0, which is why a parentId of 0 stands for "no parent" further down.
long long Number(TVxFBQuery& q, int column)
{
    return q.Fields(column).IsNull() ? 0 : q.Fields(column).AsInt64();
}

}  // namespace

TSamplingOptions ReadSamplingOptions()
{
    TSamplingOptions o;
    o.smartEnabled = GetConfigBool("List.Newspaper.Sampling.Smart.Enabled");
    o.nonLabeledEnabled = GetConfigBool("List.Newspaper.Sampling.NonLabeled.Enabled");
    o.residentialOnly = GetConfigBool("List.Newspaper.Sampling.NonLabeled.IncludeResidentialOnly");
    o.useSpecialInsert = GetConfigBool("List.Newspaper.Sampling.Smart.UseSpecialInsert");
    o.receiveAddressCorrections = GetConfigBool("List.Newspaper.Sampling.Smart.ReceiveAddressCorrections");
    return o;
}

// The keys must stay the same five that ReadSamplingOptions reads, or a saved option would not
// come back.
void SaveSamplingOptions(const TSamplingOptions& o)
{
    SetConfigBool("List.Newspaper.Sampling.Smart.Enabled", o.smartEnabled);
    SetConfigBool("List.Newspaper.Sampling.NonLabeled.Enabled", o.nonLabeledEnabled);
    SetConfigBool("List.Newspaper.Sampling.NonLabeled.IncludeResidentialOnly", o.residentialOnly);
    SetConfigBool("List.Newspaper.Sampling.Smart.UseSpecialInsert", o.useSpecialInsert);
    SetConfigBool("List.Newspaper.Sampling.Smart.ReceiveAddressCorrections", o.receiveAddressCorrections);
}

// The transaction is built from the parameter, not from db_, because it is declared first and so
// db_ is not yet bound at that point. Only a reference is kept: the database must outlive this
// object.
TPdmSmartSampling::TPdmSmartSampling(TVxFBDatabase& db) : ibtSmartSampling(db), db_(db) {}

std::vector<TSamplingRow> TPdmSmartSampling::Read(const std::string& sql,
                                                  const std::map<std::string, std::string>& params)
{
    TVxFBQuery q(db_, ibtSmartSampling);
    q.SetSQL(sql);
    Bind(q, params);
    std::vector<TSamplingRow> rows;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TSamplingRow r;
        r.id = static_cast<int>(Number(q, 0));
        r.zip = Text(q, 1);
        r.postOffice = Text(q, 2);
        r.carrt = Text(q, 3);
        r.parentId = static_cast<int>(Number(q, 4));
        r.sampling = Text(q, 5);
        r.labeled = Text(q, 6);
        r.subscribers = Number(q, 7);
        r.samples = Number(q, 8);
        r.delstatsMax = Number(q, 9);
        r.autoAdded = Text(q, 10);
        r.override_ = Number(q, 11);
        // 0 marks a row without a sampling date.
        r.lastSampled = q.Fields(12).IsNull() ? 0 : q.Fields(12).AsDateTime();
        rows.push_back(r);
    }
    q.Close();
    return rows;
}

// With "F" and "F" this gives the rows whose AUTO_ADDED is F, plus those with T that are not
// sampled, are sampled but not labeled, or are ZIP rows with SAMPLING still null. A T route with
// SAMPLING and LABELED both T is left out, and so is a T route whose SAMPLING is null. With "T"
// and "F" the first two conditions already admit both kinds whole.
std::vector<TSamplingRow> TPdmSmartSampling::ReadView(const std::string& param1, const std::string& param2)
{
    return Read(std::string(kSelectRows) +
                    "where AUTO_ADDED = :PARAM1 or AUTO_ADDED = :PARAM2 or (AUTO_ADDED = 'T' and (SAMPLING = 'F' or "
                    "(SAMPLING = 'T' and LABELED = 'F') or (SAMPLING is null and CARRT = ''))) order by ZIP_5, CARRT",
                {{"PARAM1", param1}, {"PARAM2", param2}});
}

// The ZIP's own row has an empty CARRT, which sorts ahead of the route codes.
std::vector<TSamplingRow> TPdmSmartSampling::ZipRows(const std::string& zip)
{
    return Read(std::string(kSelectRows) + "where ZIP_5 = :ZIP_5 order by CARRT", {{"ZIP_5", zip}});
}

// The empty CARRT picks the ZIP rows and leaves out their routes, so a ZIP is not repeated for
// each route.
std::vector<std::string> TPdmSmartSampling::AllZips()
{
    std::vector<std::string> zips;
    for (const TSamplingRow& row : Read(std::string(kSelectRows) + "where CARRT = '' order by ZIP_5", {}))
        zips.push_back(row.zip);
    return zips;
}

// Two grouped queries are merged by route code. A route found by only one of them keeps 0 for the
// other count, and a route found by neither has no entry, so callers must not expect every route
// of the table here.
std::map<std::string, TRouteCounts> TPdmSmartSampling::CountRoutes(const std::string& zip, bool residentialOnly)
{
    std::map<std::string, TRouteCounts> counts;
    TVxFBQuery q(db_, ibtSmartSampling);
    // The prefix match also takes longer values such as ZIP + 4. Pay type 4 is excluded here and
    // admitted by the sample condition for status 1, so no address lands in both counts.
    q.SetSQL("select CARRT, count(*) from TBL_ADDRESS where ZIP starting with :ZIP and NP_STATUS_ID = 1 and "
             "NP_PAY_TYPE_ID <> 4 group by CARRT");
    q.ParamByName("ZIP").SetAsString(zip);
    for (q.ExecQuery(); !q.Eof(); q.Next()) counts[Text(q, 0)].subscribers = Number(q, 1);
    q.Close();
    // The residential filter narrows the samples only; the subscribers counted above stay the same
    // whatever its value.
    q.SetSQL(std::string("select CARRT, count(*) from TBL_ADDRESS where ZIP starting with :ZIP and ") +
             kSampleCondition + (residentialOnly ? " AND ADDRESS_TYPE_ID = 1" : "") + " group by CARRT");
    q.ParamByName("ZIP").SetAsString(zip);
    // With 1900 as the lower bound, statuses 1900 to 4000 and exactly 5000 qualify, while 1899 and
    // 4500 do not. The new statement needs its own parameter values, ZIP included.
    q.ParamByName("MIN_CASS_STATUS").SetValue(TVxFBValue::FromInt(kMinCassStatus));
    for (q.ExecQuery(); !q.Eof(); q.Next()) counts[Text(q, 0)].samples = Number(q, 1);
    q.Close();
    return counts;
}

long long TPdmSmartSampling::Exec(const std::string& sql, const std::map<std::string, std::string>& params)
{
    TVxFBQuery q(db_, ibtSmartSampling);
    q.SetSQL(sql);
    Bind(q, params);
    q.ExecQuery();
    return q.RowsAffected();
}

// Takes the first column of the first row; no row and a null value both give 0.
long long TPdmSmartSampling::Count(const std::string& sql, const std::map<std::string, std::string>& params)
{
    TVxFBQuery q(db_, ibtSmartSampling);
    q.SetSQL(sql);
    Bind(q, params);
    q.ExecQuery();
    const long long count = q.Eof() ? 0 : Number(q, 0);
    q.Close();
    return count;
}

// Leaves receiveAddressCorrections and the last sampling date out of the document.
std::vector<std::string> TPdmSmartSampling::BuildSamplingXml(const TSamplingOptions& options)
{
    const std::vector<TSamplingRow> rows = ReadView("T", "F");
    std::vector<std::string> lines;
    // Returns before anything is written, so the options alone never make a document.
    if (rows.empty()) return lines;
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument("1.0");
    xml.writeStartElement("Sampling");
    xml.writeStartElement("Options");
    // Options are spelled "True" and "False", unlike the records below, which carry the table's
    // own letters.
    auto flag = [&](const char* name, bool value) { xml.writeTextElement(name, value ? "True" : "False"); };
    flag("SmartSampling", options.smartEnabled);
    flag("SimplifiedAddressSampling", options.nonLabeledEnabled);
    flag("IncludeResidentialOnly", options.residentialOnly);
    flag("UseSpecialInsert", options.useSpecialInsert);
    xml.writeEndElement();
    // Restores the null that Read turned into 0: a ZIP row with parentId 0 gets an empty
    // PARENT_ID, not "0".
    auto number = [](long long value, bool null) { return null ? QString() : QString::number(value); };
    for (const TSamplingRow& r : rows) {
        xml.writeStartElement("Record");
        xml.writeTextElement("ID", QString::number(r.id));
        xml.writeTextElement("ZIP5", vxui::ToQt(r.zip));
        xml.writeTextElement("POST_OFFICE", vxui::ToQt(r.postOffice));
        xml.writeTextElement("CARRT", vxui::ToQt(r.carrt));
        xml.writeTextElement("PARENT_ID", number(r.parentId, r.parentId == 0));
        xml.writeTextElement("SAMPLING", vxui::ToQt(r.sampling));
        xml.writeTextElement("LABELED", vxui::ToQt(r.labeled));
        xml.writeTextElement("SUBSCRIBERS", QString::number(r.subscribers));
        xml.writeTextElement("SAMPLES", QString::number(r.samples));
        xml.writeTextElement("DELSTATS_MAX", QString::number(r.delstatsMax));
        xml.writeTextElement("AUTO_ADDED", vxui::ToQt(r.autoAdded));
        xml.writeTextElement("OVERRIDE", QString::number(r.override_));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Auto formatting puts line breaks between the elements; the split relies on them and drops
    // the blank pieces. The lines are UTF-8, the writer's encoding.
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}
