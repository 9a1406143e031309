// The commit point of a verb's work: where the change a verb makes to a
// list takes effect for good (a close of issue or its undo committed, a
// restored list put in its place, a servicing's results stored, a
// mailing's eDoc sent or withdrawn and so recorded). The work reaches it
// right after that commit, on the thread that committed, before anything
// that could let the program end (a window, a wait, a step that may fail);
// the program, told at once, fixes the verb's outcome there: its mark of
// success is written and its exit status set, and whatever ends the program
// afterwards (the display going away, an end signal, a failure in the steps
// after the commit) leaves them standing. A verb that never reaches its
// commit point keeps nothing of a success.
//
// The program's table of verbs names the commit point of each verb
// (VxAutomationCommand.cpp); outside a verb's run (the same work from a
// window) the program lets it pass.
#pragma once

#include <functional>

enum class TCommitPoint {
    None,              // the verb changes no list: it only reads, or its outputs go through the output gate
    CloseOfIssue,      // the close's one commit
    UndoOfClose,       // the undo's one commit
    ListRestored,      // a restored list in its place
    ServiceResults,    // a servicing's results stored in the list
    MailingSent,       // a mailing sent to PostalOne! and marked so in the list
    MailingWithdrawn,  // a mailing withdrawn at PostalOne! and marked so in the list
};

// Called by the work right after its commit.
void ReachCommitPoint(TCommitPoint point);

// The program's answer to a commit point reached; an empty one ({}) lets
// them all pass.
void SetCommitPointObserver(std::function<void(TCommitPoint point)> observer);
