/*
 * Collects (id, value) changes in memory and writes them to TBL_ADDRESS through one parameterised
 * block. Add only stores a change; RunTogether sorts each update's changes, cuts the ids of all
 * updates into windows, and has RunUpTo pack each window into texts for Post. Each update's next_
 * remembers how far it has got, so it relies on the changes staying sorted and untouched until the
 * run ends.
 */
#include "closeissue/TGroupedAddressUpdate.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBQuery.h"

#include <algorithm>
#include <cstdio>

namespace {

// An entry of the text: the id in 10 digits, the value's length in 3, the value.
std::string Entry(int id, const std::string& value)
{
    // The fixed widths let the block find each part by position: id 17 with the value "F" gives
    // "0000000017001F".
    char head[16];
    std::snprintf(head, sizeof head, "%010d%03zu", id, value.size());
    return head + value;
}

}  // namespace

TGroupedAddressUpdate::TGroupedAddressUpdate(TVxFBDatabase& db, TVxFBTransaction& tr, std::string assignment)
    : db_(db), tr_(tr), assignment_(std::move(assignment))
{
}

TGroupedAddressUpdate::~TGroupedAddressUpdate() = default;

void TGroupedAddressUpdate::Add(const std::string& value, int addressId)
{
    // 200 is the size of the block's VX_VALUE variable, and it also keeps the length within its
    // three digits.
    if (value.size() > 200 || addressId < 0)
        throw EVxException("The subscriber " + std::to_string(addressId) + " was given a value of " +
                           std::to_string(value.size()) + " characters; the close stores at most 200.");
    changes_.push_back({addressId, value});
}

void TGroupedAddressUpdate::Run() { RunTogether({this}); }

void TGroupedAddressUpdate::RunTogether(std::initializer_list<TGroupedAddressUpdate*> updates)
{
    std::vector<int> ids;
    for (TGroupedAddressUpdate* update : updates) {
        // A stable sort keeps the order of Add for one subscriber, so the value added last is the
        // one that remains.
        std::stable_sort(update->changes_.begin(), update->changes_.end(),
                         [](const TChange& a, const TChange& b) { return a.id < b.id; });
        update->next_ = 0;
        for (const TChange& change : update->changes_) ids.push_back(change.id);
    }
    std::sort(ids.begin(), ids.end());
    // Duplicates go so that a window counts subscribers, not changes; 2,500 ids make windows of
    // 1,000, 1,000 and 500.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::size_t from = 0; from < ids.size(); from += kWindow) {
        const int last = ids[std::min(from + kWindow, ids.size()) - 1];
        for (TGroupedAddressUpdate* update : updates) update->RunUpTo(last);
    }
    for (TGroupedAddressUpdate* update : updates) {
        update->changes_.clear();
        update->next_ = 0;
    }
}

void TGroupedAddressUpdate::RunUpTo(int last)
{
    std::string entries;
    for (; next_ < changes_.size() && changes_[next_].id <= last; ++next_) {
        const std::string entry = Entry(changes_[next_].id, changes_[next_].value);
        // The text is sent before it would outgrow the parameter. An entry has at most 213
        // characters, so it always fits an empty text.
        if (entries.size() + entry.size() > kText) {
            Post(entries);
            entries.clear();
        }
        entries += entry;
    }
    if (!entries.empty()) Post(entries);
}

void TGroupedAddressUpdate::Post(const std::string& entries)
{
    // Built on the first Post and kept, so later texts only change the parameter.
    if (!block_) {
        std::string assignment = assignment_;
        // The replacement does not contain ":VALUE" itself, so the loop ends once each marker is
        // replaced.
        for (std::size_t at; (at = assignment.find(":VALUE")) != std::string::npos;) assignment.replace(at, 6, ":\"VX_VALUE\"");
        // The body names its variables quoted: only the head's marker is a
        // statement parameter.
        block_ = std::make_unique<TVxFBQuery>(db_, tr_);
        block_->SetSQL("execute block (CHANGES varchar(" + std::to_string(kText) + ") = :CHANGES)\nas\n"
                       "declare \"AT\" integer = 1;\ndeclare \"ID\" integer;\ndeclare \"LEN\" integer;\n"
                       "declare \"VX_VALUE\" varchar(200);\nbegin\n"
                       "  while (:\"AT\" <= char_length(:\"CHANGES\")) do begin\n"
                       "    \"ID\" = cast(substring(:\"CHANGES\" from :\"AT\" for 10) as integer);\n"
                       "    \"LEN\" = cast(substring(:\"CHANGES\" from :\"AT\" + 10 for 3) as integer);\n"
                       "    \"VX_VALUE\" = substring(:\"CHANGES\" from :\"AT\" + 13 for :\"LEN\");\n"
                       "    update TBL_ADDRESS set " + assignment + " where ADDRESS_ID = :\"ID\";\n"
                       "    \"AT\" = :\"AT\" + 13 + :\"LEN\";\n  end\nend");
        block_->Prepare();
    }
    block_->ParamByName("CHANGES").SetAsString(entries);
    block_->ExecQuery();
}
