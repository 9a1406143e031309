// The working objects of one presort engine. Every engine owns one context;
// the engine's units reach each other through it (PostalTables, AddressList,
// OptionsList, SortRules, PSCommon, SortTable, SectionList), so engines created side by side - the
// close's sort on a worker, an about box or an in-county check on the main
// thread - never see each other's state. Only the postal reference data
// behind PostalTables is shared, read-only, between engines.
#pragma once

#include <memory>

class TVxPostalTables;
class TVxAddressList;
class TVxPostalSortOptionsList;
struct TVxPostalSortRules;
struct TVxPSCommonDataAndRoutines;
class TVxPostalSortTable;
class TVxPostalSectionList;

struct TVxPresortContext {
    std::unique_ptr<TVxPostalTables> PostalTables;
    std::unique_ptr<TVxAddressList> AddressList;
    std::unique_ptr<TVxPostalSortOptionsList> OptionsList;
    std::unique_ptr<TVxPostalSortRules> SortRules;
    std::unique_ptr<TVxPSCommonDataAndRoutines> PSCommon;
    std::unique_ptr<TVxPostalSortTable> SortTable;
    std::unique_ptr<TVxPostalSectionList> SectionList;

    TVxPresortContext();
    ~TVxPresortContext();
    TVxPresortContext(const TVxPresortContext&) = delete;
    TVxPresortContext& operator=(const TVxPresortContext&) = delete;
};
