// The statement side of the engine: the engine hands out the postage
// statement lines, the statements subsystem writes them. The program and the
// tools install a writer; an engine without one gives the heading alone.
#pragma once

#include <string>
#include <vector>

class TVxPostalSort;

class TVxPostageStatementWriter {
public:
    virtual ~TVxPostageStatementWriter() = default;
    // Appends the statement documents of every list of the restored sort,
    // whose table is in statement order, to `text`.
    virtual void BuildPostageStatements(TVxPostalSort& engine, std::vector<std::string>& text) = 0;
};
