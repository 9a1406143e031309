// The generators moved past the written ids (see ListGenerators.h).
#include "tools/make-sample-list/ListGenerators.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <cstdint>
#include <regex>
#include <set>
#include <tuple>

namespace {

// Runs the statement and takes the first column of its first row; no row or a NULL counts as 0, so
// max over an empty table gives 0. MoveGeneratorsPastIds also runs its generator steps through
// here and ignores the value.
std::int64_t Number(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& select)
{
    TVxFBQuery q(db, tr);
    q.SetSQL(select);
    q.ExecQuery();
    const std::int64_t value = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInt64();
    q.Close();
    return value;
}

}  // namespace

std::vector<TGeneratedKey> GeneratedKeys(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    // "NEW.RATE_ID = GEN_ID(GEN_TBL_RATE_ID, 1)": the names are the list's own
    // identifiers, nothing else matches the pattern.
    static const std::regex kAssignment(R"(NEW\.([A-Z0-9_$]+)\s*=\s*GEN_ID\s*\(\s*([A-Z0-9_$]+)\s*,\s*1\s*\))",
                                        std::regex::icase);
    TVxFBQuery q(db, tr);
    // Catalog names come blank-padded, hence the trim. Triggers without a relation, such as
    // database triggers, cannot number a table's rows.
    q.SetSQL("select trim(RDB$RELATION_NAME), RDB$TRIGGER_SOURCE from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
             "and RDB$RELATION_NAME is not null and RDB$TRIGGER_SOURCE is not null order by 1");
    // The set keeps one entry when several triggers repeat the same assignment.
    std::set<std::tuple<std::string, std::string, std::string>> found;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const std::string table = q.Fields(0).AsString();
        const std::string source = q.Fields(1).AsString();
        for (std::sregex_iterator it(source.begin(), source.end(), kAssignment), end; it != end; ++it)
            found.insert({table, (*it)[1].str(), (*it)[2].str()});
    }
    q.Close();
    std::vector<TGeneratedKey> keys;
    for (const auto& [table, key, generator] : found) keys.push_back({table, key, generator});
    return keys;
}

void MoveGeneratorsPastIds(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    const std::vector<TGeneratedKey> keys = GeneratedKeys(db, tr);
    if (keys.empty()) throw EVxException("The list's insert triggers name no generators.");
    for (const TGeneratedKey& k : keys) {
        const std::string generator = "\"" + k.generator + "\"";
        const std::int64_t largest = Number(db, tr, "select max(\"" + k.key + "\") from \"" + k.table + "\"");
        // A step of 0 reads the generator without moving it. With a largest id of 100 and a value
        // of 7 the step below is 93, which ends at 100; a value of 120 stays. Reading it afresh
        // for each key lets two keys share a generator, which then ends at the larger id.
        const std::int64_t value = Number(db, tr, "select gen_id(" + generator + ", 0) from RDB$DATABASE");
        if (largest > value)
            Number(db, tr, "select gen_id(" + generator + ", " + std::to_string(largest - value) + ") from RDB$DATABASE");
    }
}
