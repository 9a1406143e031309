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
// the mailing runs meanwhile. Undo Close Issue takes it for each mailing it
// deletes, from reading them to its commit, so it never deletes a mailing
// in the middle of its send. The hold is the list's, below the close and
// the eDoc that both take it.
//
//   const TMailingSendHold hold(list.dbcList, archiveID);  // EMailingBeingSent
//   ... read the mailing's row, send or cancel, store the outcome ...
#pragma once

#include "base/VxException.h"
#include "platform/fb/TVxFBTransaction.h"

#include <cstdint>
#include <string>

class TVxFBDatabase;

// A send or cancel refused because another program holds the mailing: its
// text says so in the user's words.
class EMailingBeingSent : public EVxException {
public:
    using EVxException::EVxException;
};

// "Mailing ZX is being sent by another user. Try again when that send has
// ended."; with an `outcome`, "Mailing ZX is being sent by another user; "
// and what became of this user's work.
std::string MailingBeingSentText(const std::string& mailing, const std::string& outcome = "");

class TMailingSendHold {
public:
    // Holds mailing `archiveID` until the object ends; raises
    // EMailingBeingSent when another hold has it, and the engine's error
    // when the list cannot be written.
    TMailingSendHold(TVxFBDatabase& db, std::int32_t archiveID);
    TMailingSendHold(const TMailingSendHold&) = delete;
    TMailingSendHold& operator=(const TMailingSendHold&) = delete;

private:
    // The mailing's two-letter id ("ZX", "ZY") for the refusal.
    std::string MailingID(std::int32_t archiveID);

    TVxFBDatabase& db_;
    TVxFBTransaction tr_;  // rolled back with the object: the hold ends
};
