// The close fixture's list (see CloseFixture.h).
#include "tools/make-close-fixture/CloseFixture.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "presort/core/VxPostalTables.h"
#include "tools/make-close-fixture/CloseVariety.h"
#include "tools/make-close-fixture/DailyClose.h"
#include "tools/make-close-fixture/ListSql.h"
#include "tools/make-sample-list/ListGenerators.h"
#include "tools/make-sample-list/SampleList.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds a newspaper list whose addresses, inserts, samples and postal exceptions lie on carrier
// routes read from the postal tables. MakeCloseFixture first makes a sample list, then reshapes it
// through one writer and one transaction, and on request closes it and adds a week of changes. The
// Write functions pick routes by fixed position, so they depend on the minimum route count checked
// at the start. Row choices follow from positions and a seeded generator, which makes a run
// repeatable for the same tables and options. The last functions turn one fixed set of options
// into SQL against the bare template and rebuild the list from that SQL.
struct TRoute {
    std::string zip;
    std::string carrt;
    // Ends up in DELSTATS_MAX and SATURATION_COUNT.
    int count = 0;
};

// The carrier routes of the postal tables' delivery statistics.
std::vector<TRoute> RoutesOf(const std::string& folder)
{
    TVxPostalTables tables(folder);
    std::vector<TRoute> routes;
    // An empty result is how missing tables are reported; MakeCloseFixture turns it into an
    // exception through its route minimum.
    if (!tables.Loaded()) return routes;
    for (const std::string& line : tables.Data()->DelStatLines) {
        // Fixed columns: ZIP in 0-4, route in 5-8, count in 9-13. "02139C001  312" gives 02139,
        // C001 and 312. Shorter lines would make the substr calls fall short, and lines with
        // "****" for a route name no single route.
        if (line.size() < 14 || line.compare(5, 4, "****") == 0) continue;
        routes.push_back({line.substr(0, 5), line.substr(5, 4), std::atoi(line.substr(9, 5).c_str())});
    }
    return routes;
}

// Needs at least four routes together with WriteSublists: this function reads positions 0 to 2,
// that one position 3.
void WriteKeys(TWriter& w, const std::vector<TRoute>& routes)
{
    const std::string poe = routes.front().zip;
    // The values are text, flags and numbers included. The sack exceptions are spaced unevenly and
    // end in a comma: ZIPs 02139 and 02140 give "02139,  021 ,", so a reader of that key meets
    // extra blanks and an empty last item.
    const std::pair<const char*, std::string> keys[] = {
        {"List.ID", "4711"},
        {"List.Newspaper.Type", "1"},
        {"List.Newspaper.Schedule.Frequency", "W"},
        {"List.Newspaper.Schedule.Days.Wednesday", "True"},
        {"List.Newspaper.Schedule.MailingOffset", "0"},
        {"List.Newspaper.Sampling.NonLabeled.Enabled", "True"},
        {"List.LastCloseIssueDate", "2026-07-01"},
        {"List.LastNPCloseIssueDate", "2026-07-01"},
        {"List.LastShopperCloseIssueDate", "2026-07-01"},
        {"List.Shopper.Type", "1"},
        {"List.Shopper.Schedule.Days.Wednesday", "True"},
        {"List.PostalSort.POE.ZIP", poe},
        {"List.PostalSort.POE.Plus4", "1234"},
        {"List.PostalSort.POE.CityState", "ENTRY CITY ST"},
        {"List.PostalSort.POE.LocaleKey", "123456"},
        {"List.PostalSort.DetermineInCounty", "True"},
        {"List.PostalSort.Periodical.AddressSelectOption", "2"},
        {"List.PostalSort.Periodical.IntelligentMail.MailerID", "123456"},
        {"List.PostalSort.Periodical.Sack.MaxWeight", "40"},
        {"List.PostalSort.Periodical.Sack.Exceptions", routes[1].zip + ",  " + routes[2].zip.substr(0, 3) + " ,"},
        {"List.PostalSort.Periodical.Pallet.Special", "D,00001,NAME,CITY," + poe + ";"},
        {"List.PostalSort.Standard.AddressSelectOption", "1"},
        {"List.PostalSort.Standard.UseBundleRouteTable", "True"},
        {"List.PostalSort.Standard.SortType", "1"},
        {"List.PostalSort.Standard.PermitNumber", "99"},
        {"List.PostalSort.Standard.PublicationTitle", "The Weekly Shopper"},
        {"List.PostalSort.Standard.IntelligentMail.MailerID", "654321"},
        {"List.Publication.Name", "The Weekly News"},
        {"List.Publication.Number", "123-450"},
        {"List.Publication.IssueFrequency", "Weekly"},
    };
    for (const auto& [key, value] : keys) w.Key(key, value);
}

// Stores conditions as SQL text for later use. Several match what PlaceSubscribers writes: sublist
// 5 finds its PO BOX addresses and sublist 9 its firms, which have NAME_TYPE_ID 2. Sublist 1
// refers to mail entry 2, which WriteEntriesAndExceptions adds later in the same transaction.
void WriteSublists(TWriter& w, const std::vector<TRoute>& routes)
{
    struct TSublist {
        int id;
        std::string name;
        std::string condition;
        const char* active;
        const char* shopper;
        const char* entry;
    };
    // A route in 02139 gives the name "Area 021" and the condition ZIP like '021%', which also
    // matches stored ZIPs that carry a plus-4.
    const std::string zip3 = routes[3].zip.substr(0, 3);
    const TSublist sublists[] = {
        {1, "City Route One", "CARRT = 'C001'", "T", "F", "2"},
        {2, "Rural Routes", "CARRT like 'R%'", "T", "T", "<null>"},
        {3, "Samples", "SIMPLE_SAMPLE", "T", "F", "<null>"},
        {4, "Area " + zip3, "ZIP like '" + zip3 + "%'", "T", "T", "<null>"},
        {5, "Box Holders", "ADDR1 like 'PO BOX%'", "T", "F", "<null>"},
        {6, "Smiths", "NAME_LAST = 'Smith'", "T", "F", "<null>"},
        {7, "Second Routes", "CARRT = 'C002'", "T", "T", "<null>"},
        {8, "Inactive", "CARRT = 'C003'", "F", "F", "<null>"},
        {9, "Firms", "NAME_TYPE_ID = 2", "T", "F", "<null>"},
        {10, "Renewals Soon", "RENEWAL_DATE < '2026-01-01'", "T", "F", "<null>"},
    };
    for (const TSublist& s : sublists)
        w.Sql("insert into TBL_SUBLIST (SUBLIST_ID, NAME, ACTIVE_FLAG, WHERE_CLAUSE, SAMPLING_FLAG, MAIL_ENTRY_ID, "
              "SHOPPER_FLAG, SMART_SAMPLE) values (:ID, :NAME, :ACTIVE, :WHERE_CLAUSE, 'F', :ENTRY, :SHOPPER, 'F')",
              {{"ID", std::to_string(s.id)}, {"NAME", s.name}, {"ACTIVE", s.active}, {"WHERE_CLAUSE", s.condition},
               {"ENTRY", s.entry}, {"SHOPPER", s.shopper}});
}

// Twenty inserts: one on every route, two on whole ZIPs, one on a
// three-digit prefix, the others on up to 500 carrier routes.
void WriteInserts(TWriter& w, const std::vector<TRoute>& routes)
{
    const char* weights[] = {"0.0625", "0.125", "1.25", "0.25"};
    // Caps the rows written for large postal tables; with fewer than 500 routes the whole set is
    // used.
    const std::size_t routeCount = std::min<std::size_t>(routes.size(), 500);
    int routeRow = 0;
    // The row number is captured by reference and runs on across the inserts, which keeps
    // INSERT_ROUTE_ID unique.
    auto route = [&](int insert, const std::string& code, const std::string& carrt) {
        w.Sql("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, CARRT, INSERT_ID) values (:ID, :CODE, :CARRT, :INSERT)",
              {{"ID", std::to_string(++routeRow)}, {"CODE", code}, {"CARRT", carrt}, {"INSERT", std::to_string(insert)}});
    };
    for (int i = 1; i <= 20; ++i) {
        // The weight comes from i % 4, so insert 1 weighs 0.125 and insert 4 weighs 0.0625.
        // Multiples of three are active for the shopper too.
        w.Sql("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) values "
              "(:ID, :NAME, :WEIGHT, 'T', :SHOPPER)",
              {{"ID", std::to_string(i)}, {"NAME", "Insert " + std::to_string(i)}, {"WEIGHT", weights[i % 4]},
               {"SHOPPER", i % 3 == 0 ? "T" : "F"}});
        if (i == 1) {
            route(i, "ALL", "<null>");
        } else if (i <= 3) {
            // The remainder keeps the position in range for short tables: with 20 routes, inserts
            // 2 and 3 take positions 22 % 20 = 2 and 33 % 20 = 13.
            route(i, routes[static_cast<std::size_t>(i * 11) % routes.size()].zip, "<null>");
        } else if (i == 4) {
            route(i, routes[5].zip.substr(0, 3), "<null>");
        } else {
            // Inserts 5 to 20 start at positions 0 to 15 and step by 16, so they share out the
            // routes without overlap. Insert 5 takes 0, 16, 32 and so on, insert 20 takes 15, 31,
            // 47. Changing the step or the number of inserts alone would leave gaps or give a
            // route twice.
            for (std::size_t r = static_cast<std::size_t>(i - 5); r < routeCount; r += 16)
                route(i, routes[r].zip, routes[r].carrt);
        }
        // Insert 6 has this row on top of its carrier routes, with a code that is not a ZIP.
        if (i == 6) route(i, "S001", "<null>");
    }
}

void WriteSampling(TWriter& w, const std::vector<TRoute>& routes)
{
    int id = 0;
    // Takes every seventh route until eight rows exist; 20 routes give three rows, from positions
    // 0, 7 and 14.
    for (std::size_t r = 0; r < routes.size() && id < 8; r += 7) {
        // Read before ++id below, so the labeled row is the one with ID 4. The OVERRIDE test comes
        // after the increment in the same braced list, which is evaluated left to right, so 400
        // goes to the row with ID 2.
        const bool labeled = id == 3;
        w.Sql("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, SAMPLING, LABELED, DELSTATS_MAX, "
              "OVERRIDE) values (:ID, :ZIP, :CARRT, 'T', :LABELED, :MAX, :OVER)",
              {{"ID", std::to_string(++id)}, {"ZIP", routes[r].zip}, {"CARRT", routes[r].carrt},
               {"LABELED", labeled ? "T" : "F"}, {"MAX", std::to_string(routes[r].count)},
               {"OVER", id == 2 ? "400" : "0"}});
    }
    // Uses positions 4, 13, 22, 31, 40 and 49, stopping early when the tables are shorter. The row
    // with BUNDLE_FLAG 'F' is the sixth and needs at least 50 routes.
    for (std::size_t b = 0; b < 6 && b * 9 + 4 < routes.size(); ++b) {
        const TRoute& route = routes[b * 9 + 4];
        w.Sql("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SATURATION_COUNT, SAMPLE_FLAG, "
              "BUNDLE_FLAG) values (:ID, :ZIP, :CARRT, :COUNT, 'F', :BUNDLE)",
              {{"ID", std::to_string(b + 1)}, {"ZIP", route.zip}, {"CARRT", route.carrt},
               {"COUNT", std::to_string(route.count)}, {"BUNDLE", b == 5 ? "F" : "T"}});
    }
}

void WriteEntriesAndExceptions(TWriter& w, const std::vector<TRoute>& routes)
{
    // Repeats the entry ZIP, plus-4 and city that WriteKeys stores for the list, so entry 1 and
    // the list's defaults agree. A change to one belongs in the other.
    w.Sql("insert into TBL_MAIL_ENTRY (MAIL_ENTRY_ID, NAME, MAILING_FORM_ID, USE_DEFAULT_POE, POE_CITY_STATE, POE_ZIP, "
          "POE_PLUS4, MAIL_ENTRY_TYPE_ID, PIECE_WEIGHT) values (1, 'Main Office', 1, 'T', 'ENTRY CITY ST', :ZIP, '1234', "
          "1, 0.25)",
          {{"ZIP", routes.front().zip}});
    // A drop shipment point as its dialog saves one: the entry facility
    // filled in, the list's sort values (no postage form of its own).
    w.Sql("insert into TBL_MAIL_ENTRY (MAIL_ENTRY_ID, NAME, MAILING_FORM_ID, USE_DEFAULT_POE, POE_CITY_STATE, POE_ZIP, "
          "MAIL_ENTRY_TYPE_ID, CREATE_FORM_8125, FACILITY_NAME, FACILITY_ADDRESS, USE_VERIFICATION_LOCATION, "
          "FACILITY_NAME_8125, FACILITY_ADDRESS_8125, CITY_STATE_8125, ZIP_8125, USE_DEFAULT_VALUES, PIECE_WEIGHT, "
          "CREATE_POSTAGE_FORM) values (2, 'Annex', 1, 'F', 'ANNEX CITY ST', :ZIP, 1, 'T', 'ANNEX PLANT', "
          "'9 MILL RD', 'F', 'ANNEX DOCK', '11 DOCK RD', 'ANNEX CITY ST', :ZIP, 'T', 0.25, 'F')",
          {{"ZIP", routes.back().zip}});
    // Falls back to the second route's ZIP when no route is B001; with several, the last one found
    // wins.
    std::string b001Zip = routes[1].zip;
    for (const TRoute& r : routes)
        if (r.carrt == "B001") b001Zip = r.zip;
    // The number is the POSTAL_EXCEPTION_ID the datum is filed under. Exception 1 gets four shapes
    // of datum: a full ZIP, a ZIP with a trailing B, a three-digit prefix and "12A45", which is no
    // number.
    const std::pair<int, std::string> rows[] = {
        {1, routes.front().zip}, {1, routes[2].zip + "B"}, {1, routes[4].zip.substr(0, 3)}, {1, "12A45"},
        {2, routes[6].zip},      {3, routes[7].zip},       {6, routes[8].zip},            {8, routes[9].zip.substr(0, 3)},
        {10, routes[10].zip},    {11, routes[11].zip},     {12, b001Zip},                 {13, b001Zip},
    };
    // Shared by both loops: the twelve plain rows take 1 to 12, the four ordered ones 13 to 16.
    int id = 0;
    for (const auto& [table, datum] : rows)
        w.Sql("insert into TBL_POSTAL_EXCEPTION_DATA (POSTAL_EXCEPTION_DATA_ID, DATUM, POSTAL_EXCEPTION_ID) values (:ID, :D, :T)",
              {{"ID", std::to_string(++id)}, {"D", datum}, {"T", std::to_string(table)}});
    // These rows also carry a number in DATUM2, and the third is tied to mail entry 2. Position 12
    // is the highest fixed route position used here.
    const std::tuple<int, std::string, int, std::string> orders[] = {
        {4, "OTHER", 12, "<null>"}, {4, "FORGN", 13, "<null>"}, {4, routes[12].zip, 2, "2"}, {5, "FRGN", 3, "<null>"},
    };
    for (const auto& [table, datum, order, entry] : orders)
        w.Sql("insert into TBL_POSTAL_EXCEPTION_DATA (POSTAL_EXCEPTION_DATA_ID, DATUM, DATUM2, POSTAL_EXCEPTION_ID, "
              "MAIL_ENTRY_ID) values (:ID, :D, :O, :T, :E)",
              {{"ID", std::to_string(++id)}, {"D", datum}, {"O", std::to_string(order)}, {"T", std::to_string(table)},
               {"E", entry}});
}

// The subscribers onto the routes, with the variety the sort input tells apart.
std::vector<int> SubscriberIds(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    std::vector<int> ids;
    TVxFBQuery q(db, tr);
    // The order matters: PlaceSubscribers decides from a subscriber's position what it becomes, so
    // an unordered select could change the fixture between runs.
    q.SetSQL("select ADDRESS_ID from TBL_ADDRESS order by ADDRESS_ID");
    for (q.ExecQuery(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
    return ids;
}

// The position i decides status, firm, box and sample, with a different prime or small modulus for
// each so that the traits overlap in varying combinations. The generator supplies the route
// offset, plus-4, sequence and delivery point, drawn in that order; an added or moved draw changes
// the values of the subscribers after it.
void PlaceSubscribers(TVxFBDatabase& db, TVxFBTransaction& tr, const std::vector<TRoute>& routes,
                      const std::vector<int>& ids, std::mt19937& random)
{
    TVxFBQuery u(db, tr);
    // A cleared ADDR1 keeps the address the sample list gave, through coalesce. ADDR2,
    // NAME_COMPANY and NAME2 have no such fallback, so clearing them empties the column.
    u.SetSQL("update TBL_ADDRESS set ZIP = :ZIP, CARRT = :CARRT, CARRT_SEQ = :SEQ, DP_CODE = :DP, COUNTY_CODE = :COUNTY, "
             "NP_STATUS_ID = :NP_STATUS, NP_DELIVERED_BY_ID = :NP_BY, SHOPPER_STATUS_ID = 1, SHOPPER_DELIVERED_BY_ID = :SH_BY, "
             "STOP_FLAG = 'F', ADDR1 = coalesce(:ADDR1, ADDR1), ADDR2 = :ADDR2, NAME_TYPE_ID = :NAME_TYPE, "
             "NAME_COMPANY = :COMPANY, SMART_SAMPLE = :SAMPLE, FIRM_COUNT = :FIRMS, ADDRESS_TYPE_ID = 1, NAME2 = :NAME2 "
             "where ADDRESS_ID = :ID");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Steps seven routes per subscriber plus 0 to 2 at random: i = 3 lands on 21 to 23, which
        // 20 routes wrap to 1 to 3.
        const TRoute& route = routes[(i * 7 + random() % 3) % routes.size()];
        char zip[16];
        // Starting at 1000 keeps the plus-4 at four digits, as in 02139-4821.
        std::snprintf(zip, sizeof zip, "%s-%04u", route.zip.c_str(), 1000 + static_cast<unsigned>(random() % 9000));
        u.ParamByName("ZIP").SetAsString(zip);
        u.ParamByName("CARRT").SetAsString(route.carrt);
        u.ParamByName("SEQ").SetAsInteger(static_cast<int>(1 + random() % 900));
        // Gives 10 to 98, so the code has two digits without padding.
        u.ParamByName("DP").SetAsString(std::to_string(10 + random() % 89));
        u.ParamByName("COUNTY").SetAsInteger(static_cast<int>(1 + i % 3));
        // Status 2 goes to positions 5, 22, 39 and so on.
        u.ParamByName("NP_STATUS").SetAsInteger(i % 17 == 5 ? 2 : 1);
        u.ParamByName("NP_BY").SetAsInteger(i % 19 == 7 ? 2 : 1);
        u.ParamByName("SH_BY").SetAsInteger(i % 11 == 3 ? 2 : 1);
        // Position 4 becomes PO BOX 5, position 27 PO BOX 28. The query is reused for the next
        // row, so the parameter has to be cleared when it is not set, or the last box number would
        // carry over.
        if (i % 23 == 4) u.ParamByName("ADDR1").SetAsString("PO BOX " + std::to_string(1 + i % 900));
        else u.ParamByName("ADDR1").Clear();
        if (i % 10 == 1) u.ParamByName("ADDR2").SetAsString("APT " + std::to_string(1 + i % 40));
        else u.ParamByName("ADDR2").Clear();
        // One flag drives name type, company and firm count, so the three agree; positions 6, 19
        // and 32 are firms.
        const bool firm = i % 13 == 6;
        u.ParamByName("NAME_TYPE").SetAsInteger(firm ? 2 : 1);
        if (firm) u.ParamByName("COMPANY").SetAsString("Firm " + std::to_string(i));
        else u.ParamByName("COMPANY").Clear();
        u.ParamByName("SAMPLE").SetAsString(i % 31 == 9 ? "T" : "F");
        u.ParamByName("FIRMS").SetAsInteger(firm ? 3 : 1);
        if (i % 9 == 2) u.ParamByName("NAME2").SetAsString("c/o Front Desk");
        else u.ParamByName("NAME2").Clear();
        u.ParamByName("ID").SetAsInteger(ids[i]);
        u.ExecQuery();
    }
}

}  // namespace

void MakeCloseFixture(const TCloseFixtureOptions& options)
{
    const std::string folder = options.PostalDataFolder.empty() ? PostalDataFolder() : options.PostalDataFolder;
    const std::vector<TRoute> routes = RoutesOf(folder);
    // Checked before any list is made, so a refusal leaves no file behind. The Write functions
    // index routes up to position 12 without checks of their own.
    if (routes.size() < 20) throw EVxException("The postal tables of " + folder + " have too few carrier routes.");
    TSampleListOptions sample;
    sample.ListFile = options.ListFile;
    sample.TemplateFile = options.TemplateFile;
    sample.PostalDataFolder = folder;
    sample.Count = options.Count;
    sample.Seed = options.Seed;
    MakeSampleList(sample);
    // From here the list file exists, and a failure has to take it away again.
    try {
        TVxFBDatabase db;
        db.DatabaseName = options.ListFile;
        db.Connect();
        TVxFBTransaction tr(db);
        std::mt19937 random(options.Seed);
        TWriter w(db, tr);
        WriteKeys(w, routes);
        // Wednesday is also the delivery day that WriteKeys sets in both schedules.
        w.Sql("update TBL_RATE set DAY_WED = 'T'");
        w.Sql("update TBL_PAY_TYPE set PAID = 'T' where PAY_TYPE_ID = 1");
        const std::vector<int> ids = SubscriberIds(db, tr);
        PlaceSubscribers(db, tr, routes, ids, random);
        WriteSublists(w, routes);
        WriteInserts(w, routes);
        WriteSampling(w, routes);
        WriteEntriesAndExceptions(w, routes);
        // Daily brings the variety with it, even when Variety is off.
        if (options.Variety || options.Daily) WriteCloseVariety(w, ids);
        // Comes after the rows with hand-given ids, so the generators move past those as well, and
        // before the commit, so both land together.
        MoveGeneratorsPastIds(db, tr);
        tr.Commit();
        db.Disconnect();
        if (options.Daily) {
            // Receives just the file name, so the work is committed and the connection closed
            // first. The ids are then read afresh for the week of changes.
            CloseWithProgram(options.ListFile);
            db.Connect();
            TVxFBTransaction week(db);
            TWriter changes(db, week);
            WriteWeekOfChanges(changes, SubscriberIds(db, week));
            week.Commit();
            db.Disconnect();
        }
    } catch (...) {
        // The database and transactions live inside the try block and are gone by now. The
        // error_code form keeps a failed removal from replacing the exception being passed on.
        std::error_code ec;
        std::filesystem::remove(options.ListFile, ec);
        throw;
    }
}

// The single source of the committed fixture's size and seed. A change here alters the SQL that
// WriteCommittedFixtureSql produces, so that has to be written again.
TCloseFixtureOptions CommittedFixtureOptions(const std::string& listFile, const std::string& templateFile)
{
    TCloseFixtureOptions options;
    options.ListFile = listFile;
    options.TemplateFile = templateFile;
    options.Count = 500;
    options.Seed = 1;
    options.Variety = true;
    return options;
}

void WriteCommittedFixtureSql(const std::string& templateFile, std::ostream& out)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vxclose-sql-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the folder name is read from pattern
    // after the call.
    if (!::mkdtemp(pattern.data())) throw EVxException("Unable to make a temporary folder");
    const std::filesystem::path folder = pattern;
    try {
        const std::string base = (folder / "Template.zcl").string();
        // An untouched restore of the template is the base, so the difference holds what
        // MakeCloseFixture brought about.
        RestoreListTemplate(templateFile, base);
        const std::string list = (folder / "Close500.zcl").string();
        MakeCloseFixture(CommittedFixtureOptions(list, templateFile));
        WriteListDifferenceSql(list, base, out);
    } catch (...) {
        std::filesystem::remove_all(folder);
        throw;
    }
    std::filesystem::remove_all(folder);
}

// Replays the SQL onto a restored template, with no postal tables or random values involved.
void MakeCommittedFixture(const std::string& listFile, const std::string& templateFile, const std::string& sqlFile)
{
    std::error_code ec;
    // Has to precede the try block: the handler below deletes listFile, which must not be a list
    // that was there before.
    if (std::filesystem::exists(listFile, ec)) throw EVxException(listFile + " already exists.");
    RestoreListTemplate(templateFile, listFile);
    try {
        ApplyListSql(listFile, sqlFile);
    } catch (...) {
        std::filesystem::remove(listFile, ec);
        throw;
    }
}
