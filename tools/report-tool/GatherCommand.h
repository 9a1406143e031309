// report-tool gather: one gathering run of a report on a list, and the rows
// it leaves for the report engine, in their order.
#pragma once

#include <string>
#include <vector>

// gather ID --list LIST [--answer N=TEXT]... [--date MM/DD/YYYY]; false
// when the arguments are wrong.
bool RunGatherCommand(const std::vector<std::string>& args);
