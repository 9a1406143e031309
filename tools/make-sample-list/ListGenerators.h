// The list's generators moved past the ids a tool wrote itself. The list
// numbers new rows from its generators (the insert triggers take
// GEN_ID(G, 1) when no id is given); a tool that writes explicit ids must
// leave each generator at or above the largest id of its table, or the
// program's next insert there hits the primary key.
#pragma once

#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

// One generated key: the table, its key column and the generator that
// numbers it, as the list's insert triggers name them.
struct TGeneratedKey {
    std::string table;
    std::string key;
    std::string generator;
};

// The generated keys of the list, read from its insert triggers.
std::vector<TGeneratedKey> GeneratedKeys(TVxFBDatabase& db, TVxFBTransaction& tr);

// Moves every generator that is below the largest id of its table up to it
// (never down); in `tr`, though a generator's move is not undone by a
// rollback. Raises EVxException when the list names no generated keys.
void MoveGeneratorsPastIds(TVxFBDatabase& db, TVxFBTransaction& tr);
