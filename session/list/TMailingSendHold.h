// TMailingSendHold: one send or cancel of a mailing at a time, across every
// program and machine working on the list. The hold is a record of the
// report archive under the mailing's key negated (no archive row has a key
// below 1), inserted by a transaction of the hold's own and never committed:
// a second hold of the mailing meets it in the archive's key and is refused,
// and no reader ever sees it. It goes with its transaction: the hold's end
// rolls the record back, and the engine rolls back the transaction of a
// program that dies or loses its connection, so a killed send leaves no hold
// (its recorded groups stay for the next send to withdraw).
//
// A send or cancel takes the hold before it reads the mailing's row and
// keeps it until it has stored its outcome, so what it reads (PRINTED_DATE,
// the recorded groups) is what it stores over: no other send or cancel of
// the mailing runs meanwhile. A road that deletes archived rows takes it for
// each mailing among them (TArchiveRowsDeletion), Undo Close Issue from
// reading them to its commit, so a mailing is never deleted in the middle of
// its send. The hold is the list's, below the close and the eDoc that both
// take it.
//
// The hold says who holds it (a send, a cancel, an undo, a close) in a
// context value of its transaction, which the engine's monitoring tables
// show every other connection of the list's login: a refused road names
// the holder in its words.
//
//   const TMailingSendHold hold(list.dbcList, archiveID, TMailingHolder::Send);  // EMailingBeingSent
//   ... read the mailing's row, send or cancel, store the outcome ...
#pragma once

#include "base/VxException.h"
#include "platform/fb/TVxFBTransaction.h"

#include <cstdint>
#include <string>

class TVxFBDatabase;

// What holds a mailing; Unknown when the holder ended before it was read.
enum class TMailingHolder { Unknown, Send, Cancel, Undo, Close };

// A road refused because another program holds the mailing: its text says
// so in the user's words, naming the holder.
class EMailingBeingSent : public EVxException {
public:
    // `mailing`: "ZX", or "ZX of 07/15/2026".
    EMailingBeingSent(const std::string& mailing, TMailingHolder holder, const std::string& outcome = "");
    const std::string& Mailing() const { return mailing_; }
    TMailingHolder Holder() const { return holder_; }
    // The same refusal, told with the road's own outcome ("Undo Close Issue
    // did not run: nothing was changed.").
    EMailingBeingSent Telling(const std::string& outcome) const { return EMailingBeingSent(mailing_, holder_, outcome); }

private:
    std::string mailing_;
    TMailingHolder holder_;
};

// "Mailing ZX is being sent by another user. Try again when that send has
// ended." (cancelled, deleted by Undo Close Issue, replaced by Close Issue
// after the holder); with an `outcome`, "Mailing ZX is being sent by another
// user; " + outcome + " Try again when that send has ended.".
std::string MailingBeingSentText(const std::string& mailing, TMailingHolder holder = TMailingHolder::Send,
                                 const std::string& outcome = "");

class TMailingSendHold {
public:
    // Holds mailing `archiveID` for `holder` until the object ends; raises
    // EMailingBeingSent, naming the other holder, when another hold has it,
    // and the engine's error when the list cannot be written.
    TMailingSendHold(TVxFBDatabase& db, std::int32_t archiveID, TMailingHolder holder);
    TMailingSendHold(const TMailingSendHold&) = delete;
    TMailingSendHold& operator=(const TMailingSendHold&) = delete;

private:
    // The mailing's two-letter id ("ZX", "ZY") for the refusal.
    std::string MailingID(std::int32_t archiveID);
    // Who holds the mailing, as its hold's transaction says.
    TMailingHolder OtherHolder(std::int32_t archiveID);

    TVxFBDatabase& db_;
    TVxFBTransaction tr_;  // rolled back with the object: the hold ends
};
