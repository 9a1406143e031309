// TGroupedAddressUpdate: one change to many subscribers, posted in a few
// statements. The changes go to the list as a text of (ADDRESS_ID, value)
// entries that one EXECUTE BLOCK, prepared once, walks: each entry updates
// its subscriber by the primary key, so a hundred thousand changed rows take
// a few dozen statements, not one each.
//
//   TGroupedAddressUpdate marks(db, tr, "REPORT_SORT = :VALUE");
//   marks.Add(" 000005 001 000", 17);
//   marks.Run();
//
// An assignment without ":VALUE" sets fixed values; its Add takes "".
//
// The changes go in ascending ADDRESS_ID, window by window (a thousand
// subscribers), so the list's pages are visited in their order once, as a
// scan of the table visits them: a list's page cache holds a few hundred
// pages, and a pass per value would read the table again for each.
// RunTogether posts several updates window by window, so a subscriber
// changed by more than one is changed again while its page is at hand.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;
class TVxFBQuery;

class TGroupedAddressUpdate {
public:
    TGroupedAddressUpdate(TVxFBDatabase& db, TVxFBTransaction& tr, std::string assignment);
    ~TGroupedAddressUpdate();

    // A value of up to 200 characters.
    void Add(const std::string& value, int addressId);
    // Posts every change added and forgets them.
    void Run();
    // Posts every change of each update, window by window of ADDRESS_ID, the
    // updates in the order given within a window; forgets them.
    static void RunTogether(std::initializer_list<TGroupedAddressUpdate*> updates);

private:
    static constexpr std::size_t kWindow = 1000;
    static constexpr std::size_t kText = 32000;  // the characters of one statement's entries

    struct TChange {
        int id;
        std::string value;
    };

    // Posts this update's changes of ADDRESS_ID up to `last`, from next_ on.
    void RunUpTo(int last);
    void Post(const std::string& entries);

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    std::string assignment_;
    std::vector<TChange> changes_;
    std::size_t next_ = 0;
    std::unique_ptr<TVxFBQuery> block_;
};
