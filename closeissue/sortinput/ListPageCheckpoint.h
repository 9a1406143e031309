// CheckpointListPages: has the engine write out the list pages the close
// has changed so far, in its own safe order, while the close's one
// transaction stays open and keeps every row it wrote to itself.
//
// When a table grows, the engine lists the new data page in the table's
// pointer page in its cache and writes the data page first. With the list's
// small page cache it writes changed data pages long before their pointer
// page: a close killed in between leaves pages of a table that no pointer
// page lists, which the engine's validation counts as pointer page errors,
// though no row of the list changed. The engine writes the pointer pages
// (after the pages they list) when a transaction that wrote commits; the
// checkpoint commits one of its own on the same attachment that writes
// nothing a reader sees: it takes a subscriber number and gives it back.
//
// Every bulk writer of the close (the grouped subscriber updates, the rows
// of the sort archive) ends with a checkpoint, so that a close killed at a
// step it logs after one finds the list file whole.
#pragma once

class TVxFBDatabase;

namespace closeissue {

void CheckpointListPages(TVxFBDatabase& db);

}  // namespace closeissue
