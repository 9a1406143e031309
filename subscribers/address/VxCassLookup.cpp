// The web CASS lookup's data side (see VxCassLookup.h).
#include "subscribers/address/VxCassLookup.h"

#include "base/VxWindows1252.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBDataSet.h"
#include "subscribers/record/TVxIncountyCheck.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Covers the data side of a web CASS lookup, from request address to row. CassLookupUrl builds the
// request, and ParseCassReply cuts the XML out of the answer and fills a TCassReply through
// XPathText. CassAddressOf then fits the address texts to the column widths, and ApplyCassReply
// writes them with the postal data into the row. Neither of the last two tests Usable, so the
// caller has to do that first. The function that performs the transfer sits in one static holder,
// shared by SetCassFetcher and CassFetcher.
TCassFetcher& Fetcher()
{
    // Constructed on the first call, so a fetcher can be installed even while other statics are
    // still initialising. Until then the std::function is empty, and calling it would throw
    // std::bad_function_call.
    static TCassFetcher fetcher;
    return fetcher;
}

// A text longer than the width: `preferred` when it fits, else `fallback`
// when there is one, else the first `width` characters.
std::string Fitted(const std::string& preferred, const std::string& fallback, std::size_t width)
{
    // An empty preferred text also fits, so the fallback does not fill in for a missing one. With
    // width 30, a 34-character street gives way to a 22-character abbreviation, and an
    // abbreviation of 33 would itself be cut to 30.
    if (preferred.size() <= width) return preferred;
    if (!fallback.empty()) return fallback.substr(0, width);
    return preferred.substr(0, width);
}

}  // namespace

std::string CassLookupUrl(const std::string& serviceRoot, const std::string& addr1, const std::string& addr2,
                          const std::string& city, const std::string& state, const std::string& zip)
{
    std::string root = Trim(serviceRoot);
    while (!root.empty() && root.back() == '/') root.pop_back();
    // City, state and ZIP are encoded one by one and joined with a bare "+", which stands for a
    // space in a query; encoding the joined text would turn the separators into data. "Salem",
    // "OR" and "97301" give last=Salem+OR+97301.
    return root + "/cass.py?line1=" + UrlEncode(Trim(addr1)) + "&line2=" + UrlEncode(Trim(addr2)) +
           "&last=" + UrlEncode(Trim(city)) + "+" + UrlEncode(Trim(state)) + "+" + UrlEncode(Trim(zip)) +
           "&adb=True";
}

bool TCassReply::Usable() const
{
    // The return code is compared untrimmed, so " 31" is refused. The digit test refuses a status
    // such as "1900x", whatever number StrToIntSafe makes of it.
    return HasXml && retcc == "31" && StrToIntSafe(status) >= 1900 &&
           Trim(status).find_first_not_of("0123456789") == std::string::npos;
}

std::string XPathText(void* xpathContext, const std::string& path)
{
    auto* context = static_cast<xmlXPathContext*>(xpathContext);
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObject*)> found(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context), xmlXPathFreeObject);
    // Two matching nodes count as no answer, just like none: the text is not taken from whichever
    // comes first.
    if (!found || !found->nodesetval || found->nodesetval->nodeNr != 1) return {};
    xmlNode* node = found->nodesetval->nodeTab[0];
    // For "/address/zip" this is "zip". A path without a slash is compared whole, because npos + 1
    // wraps to 0.
    const std::string last = path.substr(path.rfind('/') + 1);
    if (!node->name || last != reinterpret_cast<const char*>(node->name)) return {};
    // xmlNodeGetContent returns an allocated copy that the caller must release with xmlFree.
    std::unique_ptr<xmlChar, void (*)(void*)> content(xmlNodeGetContent(node), xmlFree);
    if (!content) return {};
    // libxml2 gives UTF-8; the list keeps Windows-1252, a letter it lacks as
    // its closest letter (the address shows in the form before it is saved).
    std::string text;
    // The notes on replaced letters are collected for the call and then dropped; the caller gets
    // only the converted text.
    std::vector<TVxTextNote> replaced;
    Utf8ToWindows1252(reinterpret_cast<const char*>(content.get()), text, &replaced);
    return text;
}

TCassReply ParseCassReply(const std::string& reply)
{
    TCassReply result;
    const auto start = reply.find("<?xml");
    if (start == std::string::npos) return result;
    const auto end = reply.find("</address>", start);
    if (end == std::string::npos) return result;
    // The end position is where the closing tag begins, so the tag's length is added to keep it.
    // Whatever the service sends around the XML is left out, since text after the root element
    // would make the document malformed.
    const std::string xml = reply.substr(start, end + std::strlen("</address>") - start);
    // Outside input: no network access, no entity expansion, no DTD loading.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "cass.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) return result;
    // Declared after the document so that it is freed before it; the context points into the
    // document.
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContext*)> context(xmlXPathNewContext(doc.get()),
                                                                         xmlXPathFreeContext);
    if (!context) return result;
    // Says only that the XML was parsed. An element that is absent or repeated leaves its field
    // empty, and Usable has to judge the result.
    result.HasXml = true;
    struct Item {
        const char* path;
        std::string TCassReply::*field;
    };
    const Item items[] = {
        {"/address/retcc", &TCassReply::retcc},         {"/address/dadl1", &TCassReply::dadl1},
        {"/address/abrstreet", &TCassReply::abrstreet}, {"/address/dadl3", &TCassReply::dadl3},
        {"/address/dctys", &TCassReply::dctys},         {"/address/abcty", &TCassReply::abcty},
        {"/address/dstas", &TCassReply::dstas},         {"/address/zip", &TCassReply::zip},
        {"/address/dp", &TCassReply::dp},               {"/address/dpc", &TCassReply::dpc},
        {"/address/carr_rt", &TCassReply::carr_rt},     {"/address/ws", &TCassReply::ws},
        {"/address/elot_num", &TCassReply::elot_num},   {"/address/elot_code", &TCassReply::elot_code},
        {"/address/county", &TCassReply::county},       {"/address/status", &TCassReply::status},
        {"/address/status_date", &TCassReply::status_date},
    };
    for (const Item& item : items) result.*(item.field) = XPathText(context.get(), item.path);
    // Keeps the date and drops a time after it: "2024-03-15 08:00:00" becomes "2024-03-15".
    result.status_date = result.status_date.substr(0, 10);
    return result;
}

TCassAddress CassAddressOf(const TCassReply& r)
{
    TCassAddress a;
    // The texts are already Windows-1252, one byte a letter, so cutting by size cannot split a
    // character.
    a.Addr1 = Fitted(r.dadl1, r.abrstreet, 30);
    a.Addr2 = r.dadl3.substr(0, 30);
    // The city column holds 20 characters: a longer city is cut when stored.
    a.City = Fitted(r.dctys, r.abcty, 30).substr(0, 20);
    a.State = r.dstas.substr(0, 2);
    a.Zip = r.zip.substr(0, 10);
    return a;
}

void ApplyCassReply(TVxFBDataSet& ds, const std::string& p, const TCassReply& r, const TCassAddress& a,
                    TVxIncountyCheck* incounty)
{
    // A row already being edited or inserted keeps its pending changes; Edit is called only from
    // another state.
    if (ds.State() != TVxDataSetState::dsEdit && ds.State() != TVxDataSetState::dsInsert) ds.Edit();
    // An empty text is stored as NULL, not as an empty string. That is also how the COUNTRY line
    // below clears its column.
    auto text = [&](const std::string& name, const std::string& value) {
        if (value.empty())
            ds.FieldByName(p + name).Clear();
        else
            ds.FieldByName(p + name).SetAsString(value);
    };
    text("ADDR1", a.Addr1);
    text("ADDR2", a.Addr2);
    text("CITY", a.City);
    text("STATE", a.State);
    text("ZIP", a.Zip);
    text("COUNTRY", "");
    text("CARRT", r.carr_rt.substr(0, 4));
    // A blank value becomes NULL, so it stays distinct from a real sequence of 0.
    if (Trim(r.ws).empty())
        ds.FieldByName(p + "CARRT_SEQ").Clear();
    else
        ds.FieldByName(p + "CARRT_SEQ").SetAsInteger(StrToIntSafe(r.ws));
    text("LOT_NO", r.elot_num.substr(0, 4));
    text("LOT_CODE", r.elot_code.substr(0, 1));
    text("DP_CODE", r.dp.substr(0, 2));
    ds.FieldByName(p + "CASS_STATUS").SetAsInteger(StrToIntSafe(r.status));
    if (IsValidDateText(r.status_date) || r.status_date.size() == 10) {
        try {
            // A dash selects the ISO reading, so "2024-03-15" goes to ISOToDateTime and
            // "03/15/2024" to StrToDateLenient. Ten characters may still be no date, and then the
            // exception clears the column instead of stopping the remaining writes.
            const TDateTime date = r.status_date.find('-') != std::string::npos ? ISOToDateTime(r.status_date)
                                                                                : StrToDateLenient(r.status_date);
            ds.FieldByName(p + "CASS_DATE").SetAsDateTime(date);
        } catch (const std::exception&) {
            ds.FieldByName(p + "CASS_DATE").Clear();
        }
    }
    if (Trim(r.county).empty())
        ds.FieldByName(p + "COUNTY_CODE").Clear();
    else
        ds.FieldByName(p + "COUNTY_CODE").SetAsInteger(StrToIntSafe(r.county));
    // Without a county or a checker the answer is "F", and IsInCounty is not called. The state and
    // ZIP come from the reply itself, not from the shortened address texts.
    const bool inCounty = !Trim(r.county).empty() && incounty &&
                          incounty->IsInCounty(r.dstas, r.zip, StrToIntSafe(r.county));
    ds.FieldByName(p + "INCOUNTY_FLAG").SetAsString(inCounty ? "T" : "F");
}

void SetCassFetcher(TCassFetcher fetcher)
{
    Fetcher() = std::move(fetcher);
}

const TCassFetcher& CassFetcher()
{
    return Fetcher();
}
