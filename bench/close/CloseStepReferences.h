// The close's steps as the bench names them, the progress line that starts
// each in the close's log, and the plain SQL reference of each: the
// step's reads and writes on a list made by make-close-fixture (closed on
// 07/08/2026), run by isql-fb on a fresh copy of that list, and again all
// in the close's order in one transaction, as the close runs them. A
// reference's selects print to the file "$OUT" (the bench puts a path
// there). A sort step's reference is its writer's (the select of its
// records and the store of their marks) and presort-run's sort of them.
#pragma once

#include <string>
#include <vector>

struct TCloseStepReference {
    std::string name;       // as the table prints it
    std::string progress;   // the progress line that starts the step in the log
    std::string sql;        // empty: no reference (the step is not per subscriber)
    std::string sortRun {};  // "periodicals" or "shopper": the step also sorts that run's records
};

// In the order the close runs them; a step ends where the next line of
// this table starts (or the close ends).
const std::vector<TCloseStepReference>& CloseStepReferences();

// A sort input writer's reference: the select of its address records'
// columns to "$OUT" and the store of their sort marks ("periodicals" or
// "shopper"); presort-run of the input then stands for the sort.
std::string SortInputReference(const std::string& run);

// The whole close's reference beside gbak's backup: every subscriber row
// updated once and the sort input's columns of every subscriber selected
// to "$OUT".
std::string WholeCloseReference();
