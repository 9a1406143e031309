// VxSourceReader: the product's sources read for the roads checks. A roads
// check finds what the code does (a file replaced, a subscriber written, a
// program started) whatever way a line spells it: the reader drops the
// comments, joins the pieces of a string (adjacent literals, `+`, the
// wrappers that make a string of one, QString::arg, std::format, named
// constants of the file, Python f-strings, `%` and format()), and finds
// calls by what they call, on any object, with their arguments read apart.
// The allow list of a check names each call it allows, one by one.
//
//   for (const std::string& file : vxtest::ProductSources(root, {"tools"})) {
//       const vxtest::TVxSource source = vxtest::ReadSource(root, file);
//       for (const vxtest::TCall& call : source.Calls()) ...
//   }
#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vxtest {

// A piece of a string the reader could not know (a variable, a call).
inline constexpr const char* kUnknownPiece = "\x01";

struct TToken {
    enum TKind { Word, String, Number, Punct };
    TKind Kind = Punct;
    std::string Text;  // a word, a number or punctuation; a string's value
    std::size_t At = 0;  // where it starts in the file's text
    bool Formatted = false;  // a Python f-string
};

// A string as the code makes it, its pieces joined.
struct TJoinedString {
    std::size_t At = 0;
    std::string Value;  // unknown pieces as kUnknownPiece
};

// A call: `name(...)`, `object.name(...)`, `object->name(...)`, or a
// construction of a type (`T x(...)`, `T x{...}`, `T(...)`, `new T(...)`,
// `std::make_unique<T>(...)`, a declared `T x;`).
struct TCall {
    std::size_t At = 0;
    int Line = 0;
    std::string Name;      // as written, qualified: "fs::rename", "rename", "TVxFBGuardedUpdate"
    std::string Receiver;  // the object before "." or "->"; empty when none
    bool Construction = false;
    std::string Variable;  // the variable a construction makes, if it names one
    std::vector<std::string> Arguments;       // each as written, white space run together
    std::vector<std::string> ArgumentValues;  // each as a joined string (kUnknownPiece where unknown)
    std::string Text;  // the whole call as written, white space run together
};

class TVxSource {
public:
    TVxSource(std::string file, std::string text);

    const std::string& File() const { return file_; }
    const std::string& Text() const { return text_; }
    // The text with its comments blanked, its lines and offsets kept.
    const std::string& Code() const { return code_; }
    bool Python() const { return python_; }
    bool Sql() const { return sql_; }
    int LineOf(std::size_t at) const;

    const std::vector<TToken>& Tokens() const { return tokens_; }
    // Every string the code makes, each once, its pieces joined.
    std::vector<TJoinedString> Strings() const;
    // Every call and construction of the file.
    std::vector<TCall> Calls() const;
    // The constructions of `type` (its name without a namespace).
    std::vector<TCall> Constructions(const std::string& type) const;
    // The file's Python imports as "module" or "module.name", each with where it stands.
    std::vector<std::pair<std::string, std::size_t>> Imports() const;

private:
    struct TChain {
        std::string Value;
        std::size_t End = 0;  // the token after it
        int Pieces = 0;
        bool HasLiteral = false;
    };
    void Lex();
    void LexPython();
    void FindConstants();
    bool ParseChain(std::size_t at, TChain& chain) const;
    bool ParsePiece(std::size_t at, TChain& chain) const;
    std::string FormatPython(const TToken& token) const;
    std::size_t Closing(std::size_t open) const;
    // The token where the type of a declared `name` begins; `name` itself when none.
    std::size_t DeclaredType(std::size_t name) const;
    TCall CallAt(std::size_t nameToken, std::size_t open, std::size_t nameStart) const;
    std::string Span(std::size_t fromToken, std::size_t toToken) const;
    bool Is(std::size_t at, const char* text) const;

    std::string file_, text_, code_;
    bool python_ = false, sql_ = false;
    std::vector<TToken> tokens_;
    std::vector<std::size_t> lineStarts_;
    std::vector<std::pair<std::string, std::string>> constants_;
};

// A folder or file of the tree that is no part of the product, and why.
struct TNotTheProduct {
    const char* Path;
    const char* Reason;
};
// The tools that are test stand-ins, fixture generators, demos, benchmarks
// or build steps: every roads check passes them by.
std::span<const TNotTheProduct> ToolsNotTheProduct();

// The product's sources below `root` (.cpp, .h, .py, .sql), relative, in a
// fixed order: no tests, test data or support, benchmarks, build trees,
// hidden folders, ToolsNotTheProduct, nor the relative paths in `passedBy`
// (files or folders).
std::vector<std::string> ProductSources(const std::filesystem::path& root, const std::vector<std::string>& passedBy = {});
TVxSource ReadSource(const std::filesystem::path& root, const std::string& file);
// Copies the files ProductSources lists below `to`, for a check run over a
// scratch copy.
void CopyProductSources(const std::filesystem::path& from, const std::filesystem::path& to);

// A road a check found: its place and what stands there.
struct TRoad {
    std::string File;
    int Line = 0;
    std::string Text;  // the call, or the joined SQL
    std::string What;  // what the road does, for the failure
};

// One call a check allows: its file, a text the road's text holds, and why.
// An entry allows one road; two alike calls need two entries.
struct TAllowed {
    const char* File;
    const char* Call;
    const char* Reason;
};

// Calls a check allows, grouped: a file, why, and the calls it allows there,
// one entry a call (two alike calls need two).
struct TAllowedGroup {
    const char* File;
    const char* Reason;
    std::vector<const char*> Calls;
};
std::vector<TAllowed> AllowedCalls(std::span<const TAllowedGroup> groups);

// A called name without its namespace or class ("std::fopen": "fopen").
std::string BaseName(const std::string& name);
// True when a joined string holds a piece the reader could not know.
bool HasUnknownPiece(const std::string& value);
// The mode of a Python open(): its argument at `position` (1 for open() and
// io.open(), 0 for a path's own open()) or its mode= keyword; "r" without.
std::string PythonOpenMode(const TCall& call, std::size_t position);

struct TRoadsVerdict {
    std::vector<std::string> Bypasses;  // "file:line: what: text"
    std::vector<std::string> Stale;     // entries that allowed nothing
    int Allowed = 0;
};

TRoadsVerdict JudgeRoads(const std::vector<TRoad>& roads, std::span<const TAllowed> allowed);
// The lines, each ended, for a failure message.
std::string Joined(const std::vector<std::string>& lines);

// A bypass a check must name: a line added at the end of a file of a scratch
// copy. Lines before the road that set it up are given with it, split by
// newlines; the road is the last.
struct TBypassLine {
    const char* File;
    const char* Line;
};
// Adds each line at the end of its file below `scratch` (made when missing),
// in order; gives "file:line" of each road added.
std::set<std::string> AddBypassLines(const std::filesystem::path& scratch, std::span<const TBypassLine> bypasses);
// "file:line" of each bypass a verdict names.
std::set<std::string> NamedPlaces(const TRoadsVerdict& verdict);
// Runs white space together, as calls are compared.
std::string RunTogether(const std::string& text);

}  // namespace vxtest
