// The postage statement branches of a gathering run ("3541_rprt" for the
// Periodicals statement 0K, "3602_rprt" for the Marketing Mail statement
// 0U). They take the close's archived Postage Info ("ZX"/"ZY"), complete it
// (statement information from the configuration where the close stored
// sample values, each list's weights through the weights prompt, the piece
// weight of every sort-table line), restore the sort in a fresh presort
// engine and archive for the close again: the qualification report, the
// statement data, and the Postage Info with its Job ID line. A Postage
// Info row that was printed already is not regenerated.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TVxPostageStatementWriter;

void GatherPeriodicalStatement(std::uint8_t& result);
void GatherMarketingStatement(std::uint8_t& result);

// The statement writer the restored engine gets; the program installs the
// postage statements' writer. Unset: the statement holds its heading alone.
extern std::function<std::shared_ptr<TVxPostageStatementWriter>()> MakePostageStatementWriter;
// The postal tables folder of the restored engine; empty: the configured one.
extern std::string StatementPostalDataFolder;

// A ">" weight record rewritten from a Periodicals (TPdgWeights2c) answer.
std::string RewriteFromPeriodicalAnswer(const std::string& record, const std::string& answer);
// A ">" weight record rewritten from a Marketing Mail (TPdgWeights3c) answer.
std::string RewriteFromMarketingAnswer(const std::string& record, const std::string& answer,
                                       const std::string& weightText, const std::string& promotion);
// The engine's price-version code of a version line (1 when it names no
// version of the branch's table).
int PriceVersionOfLine(const std::string& line, bool periodical);
