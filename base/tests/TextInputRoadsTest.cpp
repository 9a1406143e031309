// The roads checks of text from outside. Every place in the product sources
// that reads a file goes through the one decision of its encoding
// (TVxTextDecision, base/VxWindows1252.h): the record-file readers
// (ReadTextRecords, ReadTextRecordFile, CheckTextRecordFile; Python's
// vx_config_host.read_text_records) or an XML parse told
// UndeclaredXmlEncoding; or it is named below, file and call, with the
// reason its bytes need no decision (binary data, the program's own files,
// the system's). A reader added past the decision (an ifstream, fopen,
// open(2), a QFile, an XML parse, Python's open) fails here with its file,
// line and call. And every place that turns the bytes of another encoding
// into text goes through the one decoder (Utf8ToWindows1252,
// base/VxWindows1252.h), which composes letters, names what it cannot take
// and never doubles a letter silently: a second decoder (a hand-made UTF-8
// loop, iconv, Qt's or the standard library's codecs, libxml2's converters,
// ICU) fails here with its file, line and call unless named below.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The reads that need no decision, and why: each names its file and the
// calls it allows by their text (white space run together). A new read in
// one of these files fails like any other; an entry that allows nothing
// fails as stale.
const std::vector<vxtest::TAllowedGroup> kExempt = {
    // The mechanism.
    {"base/VxRecordFile.cpp",
     "the record-file reader itself, and its unnamed work file of a pipe's rest: every byte goes through the decision",
     {"::open(path.c_str(), O_RDONLY | O_CLOEXEC)", "::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)"}},
    {"printengine/jobs/foParser.cpp", "a tag document read whole, then parsed told UndeclaredXmlEncoding",
     {"ReadInputBytes(fileName)"}},
    {"reports/engine/definitions/TutReportParser.cpp", "a report definition read whole, then parsed told UndeclaredXmlEncoding",
     {"ReadInputBytes(fileName)"}},
    // Binary data: records, archives, images, keys; no text to decide.
    {"presort/core/VxPostalTables.cpp", "the postal table of binary records (PTDATA.FIL)", {"ReadInputBytes(path.string())"}},
    {"import/files/QP2RecordFile.cpp", "the older product's binary record files",
     {"::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)"}},
    {"import/converters/ConvertListInfoFiles.cpp", "the older product's binary ZIP name records", {"std::ifstream in_"}},
    {"reports/engine/definitions/ReportDefinitionConverter.cpp", "the older product's binary report image (.rpt)",
     {"std::ifstream in(fileName, std::ios::binary)"}},
    {"platform/crypto/SignatureCheck.cpp", "a public key, a signature and the signed file's bytes",
     {"std::fopen(publicKeyPem.c_str(), \"r\")", "std::ifstream signatureIn(signatureFile, std::ios::binary)",
      "std::ifstream in(file, std::ios::binary)"}},
    {"online/tasks/utSecureComm.cpp", "a file's bytes for their MD5 digest", {"std::ifstream in(fileName, std::ios::binary)"}},
    {"session/backup/Bzip2File.cpp", "a compressed backup", {"std::fopen(fileName.c_str(), \"rb\")"}},
    {"session/backup/TPdmBackup.cpp", "the parts of a backup, copied as bytes", {"std::ifstream in(files[i], std::ios::binary)"}},
    {"session/backup/TPdmBackupServed.cpp", "a backup streamed to the engine as bytes", {"std::ifstream in(backupFile, std::ios::binary)"}},
    {"session/backup/VxSafeFiles.cpp", "a file copied as bytes", {"std::ifstream in(source, std::ios::binary)"}},
    {"session/backup/VxListBackups.cpp", "a note the program wrote itself, of its own backups", {"std::ifstream in(file, std::ios::binary)"}},
    {"platform/fb/VxFBEngine.cpp", "the program database copied as bytes", {"::open(source.c_str(), O_RDONLY | O_CLOEXEC)"}},
    {"platform/ssh/SshSession.cpp", "a file sent over SFTP as bytes", {"::open(localFile.c_str(), O_RDONLY | O_CLOEXEC)"}},
    {"platform/spool/RawPrinter.cpp", "a raw print file sent to its printer as bytes", {"::open(path.c_str(), O_RDONLY | O_CLOEXEC)"}},
    {"printing/engine/TPrintEngine.cpp", "a raw job's file sent to its printer as bytes", {"std::fopen(printFile_.c_str(), \"rb\")"}},
    {"tools/print-job/main.cpp", "a raw job's file appended to the output as bytes", {"std::ifstream in(path_, std::ios::binary)"}},
    {"tools/report-tool/RunCommand.cpp", "a PDF the page engine wrote, its pages counted", {"std::ifstream in(file, std::ios::binary)"}},
    // The program's own files: written by the program in its own text.
    {"platform/registry/HiveFile.cpp", "the registry hives", {"std::ifstream file(path, std::ios::binary)"}},
    {"foundation/system/VxIniFile.cpp", "the program's settings files", {"std::ifstream in(path_, std::ios::binary)"}},
    {"import/driver/TConversionLog.cpp", "the import's own conversion log", {"std::ifstream in(fileName_, std::ios::binary)"}},
    {"session/python/VxListAudit.cpp", "the list audit's own log", {"std::ifstream in(logFile, std::ios::binary)"}},
    {"reports/engine/definitions/StoredReportDefinitions.cpp",
     "a definition's lines for the report editor, written back as they came: their bytes are kept, not read as text",
     {"std::ifstream in(file, std::ios::binary)"}},
    {"subscribers/record/TVxSubscriber.cpp", "the program folder's configuration schema",
     {"xmlReadFile(schemaFile.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)"}},
    {"foundation/forms/TPdgPropertyEditor.cpp", "the program folder's configuration schema",
     {"xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)"}},
    {"foundation/forms/VxDialog.cpp", "the program folder's help table", {"QFile file(path)"}},
    {"closeissue/run/CloseUndoRules.cpp", "the close's own undo rules, written by the program in UTF-8",
     {"xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, \"UTF-8\", XML_PARSE_NONET | "
      "XML_PARSE_NOERROR | XML_PARSE_NOWARNING)"}},
    {"printengine/jobs/XMLParser.cpp", "a print job the program writes, read as the print library's interface has it",
     {"std::fopen(fileName.c_str(), \"r\")", "XML_Parse(expatParser, buffer, static_cast<int>(count), last)"}},
    {"printengine/jobs/XMLParserElements.cpp", "a form's files looked at, not read", {"std::ifstream probe(name)"}},
    {"printengine/jobs/FormData.cpp", "a form's layout and data from a print job the program writes",
     {"XML_Parse(parser_, text.data(), static_cast<int>(text.size()), XML_TRUE)",
      "XML_Parse(parser_, text.data(), static_cast<int>(text.size()), XML_TRUE)"}},
    {"printengine/core/TextHelpers.cpp", "a form's data file from a print job the program writes, handed to FormData",
     {"std::fopen(path.c_str(), \"rb\")"}},
    {"printengine/jobs/RawDriverFile.h", "the program folder's printer driver files", {"std::ifstream input_"}},
    {"tools/edoc-send/main.cpp", "the statistics and labels a presort run of the program wrote",
     {"std::ifstream in(file, std::ios::binary)"}},
    // Searched for their ASCII words or numbers; nothing of them is kept.
    {"edoc/setup/MXEPSetupRts.cpp", "the postal communicator's command log, searched for its outcome",
     {"std::ifstream in(path, std::ios::binary)"}},
    {"edoc/wizards/FullServiceWizard.cpp", "the postal communicator's command log, searched for its outcome",
     {"std::ifstream in(path, std::ios::binary)"}},
    {"online/http/TPdgDownload.cpp", "the release number the update service gives", {"std::ifstream in(file, std::ios::binary)"}},
    // The system's files and devices; locks and folders.
    {"platform/os/System.cpp", "the system's process status", {"std::ifstream status(\"/proc/self/status\")"}},
    {"platform/os/StagedOutput.cpp", "the system's process status", {"std::ifstream status(\"/proc/self/status\")"}},
    {"platform/os/Mounts.cpp", "the system's mount table", {"std::ifstream file(\"/proc/self/mounts\")"}},
    {"platform/os/Processes.cpp", "another process's command line", {"std::ifstream cmdline(pidDir + \"/cmdline\", std::ios::binary)"}},
    {"shell/window/VxSystemFacts.cpp", "the system's release file", {"std::ifstream in(releaseFile)"}},
    {"foundation/text/VxDateTime.cpp", "the system's up-time", {"::open(uptimeFile.c_str(), O_RDONLY | O_CLOEXEC)"}},
    {"platform/fb/TVxGbakRunner.cpp", "gbak's standard input, from /dev/null", {"::open(\"/dev/null\", O_RDONLY | O_CLOEXEC)"}},
    {"platform/os/Descriptors.cpp", "/dev/null put in place of a list's descriptor in a started copy",
     {"::open(\"/dev/null\", O_RDONLY | O_CLOEXEC)"}},
    {"platform/os/StandardOutput.cpp", "/dev/null opened on a standard descriptor found closed at start",
     {"::open(\"/dev/null\", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY)"}},
    {"platform/os/OutputTarget.cpp", "an output's target looked at for a database header, not read as text",
     {"::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)"}},
    {"platform/os/SideFiles.cpp",
     "a run's log or mark looked at for a database header and its last byte (whether its last line ended), not "
     "read as text",
     {"::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | NoFollowWhereShared(file) | flags, 0666)",
      "::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)",
      "::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)"}},
    {"platform/fb/TVxFBServiceRunner.cpp", "the private pipe between gbak and the program, of backup bytes",
     {"::open(path_.c_str(), O_RDONLY | O_CLOEXEC)"}},
    {"platform/fb/TVxFBFileLock.cpp", "a list's file held for its lock", {"::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)"}},
    {"foundation/system/VxFileUtil.cpp", "a file opened to see it can be read", {"::open(path.c_str(), O_RDONLY | O_CLOEXEC)"}},
    {"platform/os/SharedFolders.cpp",
     "the program's own notes (who holds a list, the folders of killed runs), lock files and leftovers, opened as "
     "regular files only",
     {"::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600)"}},
    {"platform/registry/HiveFile.cpp", "the hive's lock", {"open((path + \".lock\").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode)"}},
    {"platform/os/StagedOutput.cpp", "the staged writer's own unnamed file",
     {"::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)"}},
    {"subscribers/address/VxCassLookup.cpp", "the CASS service's reply: USPS address lines",
     {"xmlReadMemory(xml.data(), static_cast<int>(xml.size()), \"cass.xml\", nullptr, XML_PARSE_NONET | "
      "XML_PARSE_NOERROR | XML_PARSE_NOWARNING)"}},
};

// Files and folders the product does not run, as the other roads checks pass them by.
const std::vector<std::string> kNotTheProduct = {"scripts", "statements/forms/draw-forms.py"};

using vxtest::BaseName;
using vxtest::HasUnknownPiece;

// A C or Python mode that reads ("r", "rb", "r+", "a+"), or one the code does not spell out.
bool ReadingMode(const std::string& mode) { return HasUnknownPiece(mode) || mode.find_first_of("r+") != std::string::npos; }

// The flags of open(2): a file read unless they are all known and open it
// for writing only, or a folder or a path only.
bool OpensForReading(const std::string& flags)
{
    // Matches only when the whole flag text is made of capitals, digits, underscores, bars and
    // white space, as in "O_WRONLY | O_CREAT". A variable such as "flags", or a choice such as "fd
    // == STDIN_FILENO ? O_RDONLY : O_WRONLY", holds other characters, so the flags count as not
    // known.
    static const std::regex known(R"(^[A-Z0-9_|\s]+$)");
    // One of these anywhere among the flags rules out a read. O_RDWR is left out on purpose of the
    // rule: a descriptor that can read counts as a read, so lock files and work files opened with
    // O_RDWR need an entry above. The word boundaries keep a longer name that merely contains one
    // of these from matching.
    static const std::regex notRead(R"(\bO_(WRONLY|DIRECTORY|PATH)\b)");
    // Doubt counts as a read. "O_WRONLY | O_CREAT" is known and write-only, so the result is
    // false; "O_RDWR | O_CREAT" is known but not write-only, so true; "flags | O_WRONLY" is not
    // fully known, so true in spite of its O_WRONLY.
    return !std::regex_match(flags, known) || !std::regex_search(flags, notRead);
}

// Compared with the whole bare name of a call, not searched for inside it. It takes xmlReadFile,
// xmlCtxtReadMemory, xmlParseDoc and htmlReadFile, and xmlReaderFor followed by whatever source it
// names, such as xmlReaderForMemory.
const std::regex kXmlParse(
    R"(xml(Read|CtxtRead)(File|Fd|Memory|Doc)|xmlParse(File|Memory|Doc)|html(Read|CtxtRead)(File|Memory)|xmlReaderFor\w+)");
// Also compared with the whole name: XML_Parse and XML_ParseBuffer match, while XML_ParserCreate,
// which feeds no bytes to the parser, does not.
const std::regex kExpatParse(R"(XML_Parse(Buffer)?)");
// ReadInputBytes is kept out of this set because it hands back bytes with no decision made;
// CppRead reports it as a raw read even where an XML parse that follows is told the encoding.
const std::set<std::string> kRecordReaders = {"ReadTextRecords", "ReadTextRecordFile", "CheckTextRecordFile"};

// What a call does: reads nothing, reads through the decision, or reads
// past it (and what it reads).
struct TRead {
    // None is the default, so an empty TRead{} stands for a call that reads nothing, and the scan
    // neither counts nor reports it.
    enum { None, Decided, Raw } Kind = None;
    // Filled for Raw alone; ScanReads adds " past the text decision" to it to form the message of
    // a failure, so it is worded as the start of that phrase.
    std::string What;
};
TRead Raw(const std::string& what) { return {TRead::Raw, what}; }

// Sorts one C or C++ call by its bare name, first match wins. The tests run from names that settle
// the matter whatever their arguments, through XML parses and stream constructions, to free
// functions whose mode or flags must be looked at. The order matters: the early return for members
// and constructions must come after the tests that accept them.
TRead CppRead(const vxtest::TCall& call)
{
    // The comparisons below use the name without its qualifiers, so std::fopen and fopen, or
    // ::open and open, meet the same test.
    const std::string base = BaseName(call.Name);
    const bool member = !call.Receiver.empty();
    // A member function that happens to share a reader's name is not taken for the reader, so it
    // cannot raise the count of decided reads.
    if (kRecordReaders.count(base) && !member) return {TRead::Decided, ""};
    if (std::regex_match(base, kXmlParse)) {
        // One argument that calls UndeclaredXmlEncoding is enough, wherever it stands in the list.
        // The opening bracket in the searched text asks for a call; the bare name does not count.
        // A parse given a fixed encoding such as "UTF-8" still falls through to Raw and needs an
        // entry.
        for (const std::string& argument : call.Arguments)
            if (argument.find("UndeclaredXmlEncoding(") != std::string::npos) return {TRead::Decided, ""};
        return Raw("an XML document parsed without UndeclaredXmlEncoding");
    }
    // No argument can make an expat parse count as decided, so every such call in the product
    // needs its own entry among the exemptions.
    if (std::regex_match(base, kExpatParse)) return Raw("an XML document parsed without the decision");
    // Naming either type as a construction or a free call is enough: the mode is not looked at, so
    // a QFile meant for writing is reported too. A construction is accepted whatever its receiver
    // holds, while an ordinary member call of the same name is passed by.
    if ((call.Construction || !member) && (base == "ifstream" || base == "QFile")) return Raw("a file read with " + base);
    // The rest are free functions. Without this return, file.open(QIODevice::ReadOnly) would be
    // weighed as open(2), although the construction of the QFile before it has already been
    // reported.
    if (member || call.Construction) return {};
    if (base == "ReadInputBytes") return Raw("an input's bytes read undecided");
    // Both functions take the mode as their second argument. It is judged by its value: "rb" and
    // "w+" read, "wb" and "ab" do not, and a mode passed in a variable counts as reading because
    // its value is not known. A call with fewer arguments is skipped before the index is used.
    if ((base == "fopen" || base == "freopen") && call.Arguments.size() > 1 && ReadingMode(call.ArgumentValues[1]))
        return Raw("a file read with fopen");
    // The flags of open(2) are constants or variables, not text, so their value holds an unknown
    // piece; a second argument whose text is fully known belongs to some other open and is left
    // alone. The flags are then judged by their source text in Arguments, since OpensForReading
    // looks for the names of the constants.
    if (base == "open" && call.Arguments.size() > 1 && HasUnknownPiece(call.ArgumentValues[1]) && OpensForReading(call.Arguments[1]))
        return Raw("a file read with open");
    // openat takes a folder's descriptor first, which moves the flags to the third place.
    if (base == "openat" && call.Arguments.size() > 2 && OpensForReading(call.Arguments[2]))
        return Raw("a file read with openat");
    // Reached by every call not recognised above, and also by recognised ones that only write,
    // such as fopen(p, "wb") or open(p, O_WRONLY | O_CREAT, 0600).
    return {};
}

// The Python counterpart of CppRead. Here the receiver decides how a call is understood, because
// the built-in open and the open of a path object share a name but not their argument order.
TRead PythonRead(const vxtest::TCall& call)
{
    const std::string& name = call.Name;
    const std::string& receiver = call.Receiver;
    // Accepted with or without a module in front, so both an imported name and
    // vx_config_host.read_text_records count as decided.
    if (name == "read_text_records") return {TRead::Decided, ""};
    // For open(path, mode), io.open and codecs.open the mode is argument 1, after the path. On
    // another receiver, as in Path(p).open('r'), the path is the receiver itself and the mode is
    // argument 0.
    const bool moduleOpen = receiver.empty() || receiver == "io" || receiver == "codecs";
    if (name == "open" && ReadingMode(vxtest::PythonOpenMode(call, moduleOpen ? 1 : 0))) return Raw("a file read with open");
    // These count only when called on something, as in Path(path).read_text(); a plain function of
    // the same name is not a read of a path object.
    if (!receiver.empty() && (name == "read_text" || name == "read_bytes")) return Raw("a file read with " + name);
    return {};
}

// The result of one pass over a source tree, kept whole so that a test can print the totals as
// well as judge them.
struct TScan {
    // Every read past the decision, those the exemptions allow included; the split into allowed
    // and not allowed is made in Verdict.
    std::vector<vxtest::TRoad> Raw;
    // Counted but not listed, as a decided read needs no place in a message. The first test uses
    // it to show that the scan found anything at all.
    int Decided = 0;
    vxtest::TRoadsVerdict Verdict;
};

// Takes the root as a parameter so that the real tree and the scratch copy with added bypasses go
// through the same code; a bypass caught in the copy would therefore be caught in the product.
TScan ScanReads(const fs::path& root)
{
    TScan scan;
    for (const std::string& file : vxtest::ProductSources(root, kNotTheProduct)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        // SQL sources are left out before the language is chosen below, where whatever is not
        // Python is handled as C or C++.
        if (source.Sql()) continue;
        for (const vxtest::TCall& call : source.Calls()) {
            const TRead read = source.Python() ? PythonRead(call) : CppRead(call);
            if (read.Kind == TRead::Decided) ++scan.Decided;
            // The call's text goes along with its place because the exemptions allow calls by file
            // and text; the line serves the message and would be a poor key, since it moves with
            // each edit above it.
            if (read.Kind == TRead::Raw) scan.Raw.push_back({file, call.Line, call.Text, read.What + " past the text decision"});
        }
    }
    // Judged once, after the last file: an exemption can be called stale only when the whole tree
    // has been seen, and a file may have more than one entry in the list, as
    // platform/registry/HiveFile.cpp has.
    scan.Verdict = vxtest::JudgeRoads(scan.Raw, vxtest::AllowedCalls(kExempt));
    return scan;
}

}  // namespace

// ---- the one decoder ----

// The conversions out of another encoding that are no road of outside text
// into the program's Windows-1252, and why.
const std::vector<vxtest::TAllowedGroup> kOtherConversions = {
    {"base/VxWindows1252.cpp", "the decoder itself: its sequences and ICU's composition of letters",
     {"& 0xC0) == 0x80", "unorm2_normalize("}},
    {"platform/ui/QtText.cpp", "the Qt boundary: a widget's text composed before it is matched, as the decoder does",
     {"normalized(QString::NormalizationForm_C)"}},
    {"shell/verbs/VxAutomationCommand.cpp", "a file name cut where a letter starts, its bytes kept", {"& 0xC0) == 0x80"}},
    {"shell/start/VxProgramEntry.cpp", "the window list of the display, searched for a title",
     {"QString::fromUtf8(line)"}},
    {"foundation/config/TvxProperty.cpp", "the program folder's configuration schema, written by the program",
     {"QString::fromUtf8(reinterpret_cast<const char*>(text))"}},
    // libxml2's values, handed to the decoder where they are read.
    {"reports/engine/definitions/TutReportParser.cpp", "a definition's attribute, into Utf8ToWindows1252 at once",
     {"xmlGetProp(element, attribute)"}},
    {"subscribers/address/VxCassLookup.cpp", "a value of the CASS service's reply, into Utf8ToWindows1252 at once",
     {"xmlNodeGetContent(node)"}},
    {"closeissue/run/CloseUndoRules.cpp", "the dates of the close's own history document, digits and slashes",
     {"xmlNodeGetContent(node)"}},
    {"closeissue/run/CloseUndoRules.cpp", "the close's own undo rules, written by the program: route numbers and dates",
     {"xmlGetProp(node, BAD_CAST name)"}},
    // The program's own captions, written in its sources, for its widgets.
    {"shell/window/TPfmMain.cpp", "a menu caption of the sources", {"QString::fromUtf8(entry.caption)"}},
    {"printing/dialogs/TPdgChoosePrinters.cpp", "a caption of the sources", {"QString::fromUtf8(caption)"}},
    {"printing/dialogs/TPdgPrintOptions.cpp", "a caption of the sources", {"QString::fromUtf8(caption)"}},
    {"printing/dialogs/TPdgPreview.cpp", "captions of the sources",
     {"QString::fromUtf8(caption)", "QString::fromUtf8(caption)", "QString::fromUtf8(caption)"}},
    {"printing/reports/TPdgPrintReports.cpp", "captions of the sources",
     {"QString::fromUtf8(caption)", "QString::fromUtf8(caption)"}},
    {"reports/gather/totals/TPdgTotalsCrossTabs.cpp", "a caption of the sources", {"QString::fromUtf8(caption(i))"}},
};

// Calls that turn the bytes of an encoding into characters.
const std::set<std::string> kDecodingCalls = {
    "fromUtf8", "fromLocal8Bit", "QStringDecoder", "QTextCodec", "codecForName", "iconv_open", "iconv",
    "wstring_convert", "codecvt_utf8", "mbstowcs", "mbsrtowcs", "mbrtowc", "UTF8Toisolat1", "xmlCharEncOutFunc",
    "xmlFindCharEncodingHandler", "ucnv_open", "ucnv_toUChars", "u_strFromUTF8", "unorm2_normalize", "normalized",
    // libxml2's values, UTF-8 whatever the document's encoding.
    "xmlNodeGetContent", "xmlGetProp", "xmlGetNsProp", "xmlNodeListGetString"};
// A UTF-8 sequence taken apart by hand: a continuation byte tested.
const std::regex kContinuationTest(R"(&\s*0[xX][cC]0\s*\)\s*[!=]=\s*0[xX]80)");

// The decoder's counterpart of TScan: conversions instead of reads, with the same split between a
// plain count of the good ones and a judged list of the others.
struct TDecoderScan {
    std::vector<vxtest::TRoad> Roads;
    // The calls of Utf8ToWindows1252 found, which are not in Roads.
    int Decoder = 0;
    vxtest::TRoadsVerdict Verdict;
};

// Looks for second decoders in two ways: by the names of calls, in C++ and Python, and then by a
// pattern over the text of C++ sources, since a hand-made UTF-8 loop calls nothing that could be
// recognised. Both kinds of find go into one list and are judged together.
TDecoderScan ScanDecoders(const fs::path& root)
{
    TDecoderScan scan;
    for (const std::string& file : vxtest::ProductSources(root, kNotTheProduct)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Sql()) continue;
        for (const vxtest::TCall& call : source.Calls()) {
            const std::string base = BaseName(call.Name);
            if (base == "Utf8ToWindows1252") ++scan.Decoder;
            // The receiver is not looked at, unlike in CppRead: QString::fromUtf8(b) and
            // text.normalized(form) both count by their bare names.
            if (!source.Python() && kDecodingCalls.count(base))
                scan.Roads.push_back({file, call.Line, call.Text, "a conversion past the one decoder"});
            // Python turns bytes into text with a method of the bytes, as in data.decode('utf-8'),
            // so a receiver is required and a plain function named decode is passed by.
            if (source.Python() && base == "decode" && !call.Receiver.empty())
                scan.Roads.push_back({file, call.Line, call.Text, "bytes decoded past the one decoder"});
        }
        // The pattern below is for C and C++ alone; the calls of a Python file have been dealt
        // with by now.
        if (source.Python()) continue;
        const std::string& code = source.Code();
        // The match starts at the ampersand, not at the value tested: "(c & 0xC0) == 0x80" gives
        // "& 0xC0) == 0x80", which is how the exemptions must spell it. White space is run
        // together so that a different layout still matches its entry. The iterator refers into
        // code, which has to outlive the loop.
        for (auto m = std::sregex_iterator(code.begin(), code.end(), kContinuationTest); m != std::sregex_iterator(); ++m)
            scan.Roads.push_back({file, source.LineOf(static_cast<std::size_t>(m->position())),
                                  vxtest::RunTogether(m->str()), "UTF-8 taken apart by hand past the one decoder"});
    }
    scan.Verdict = vxtest::JudgeRoads(scan.Roads, vxtest::AllowedCalls(kOtherConversions));
    return scan;
}

TEST(TextInputRoads, EveryTextReadGoesThroughTheOneDecision)
{
    const TScan scan = ScanReads(VX_SOURCE_DIR);
    // The raw reads already include the allowed ones, so the total is decided plus raw. With 30
    // decided and 70 raw it prints 100 reads. The number of exemptions is that of entries, and one
    // entry can allow several calls.
    std::cout << "Text input roads: " << scan.Decided + scan.Raw.size() << " reads; " << scan.Decided
              << " through the decision, " << scan.Verdict.Allowed << " named by the " << kExempt.size()
              << " exemptions, " << scan.Verdict.Bypasses.size() << " outside" << std::endl;
    // The joined list is compared with an empty string, not its size with zero, so that a failure
    // prints the places themselves.
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Read text from outside through ReadTextRecords (base/VxRecordFile.h), or an XML parse told "
           "UndeclaredXmlEncoding; or name the read among the exemptions with its reason.";
    // An entry left behind after its read is gone would let a later read with the same text in
    // that file pass unnoticed.
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "Exemptions that no longer match anything: take them off.";
    // A scan that recognises nothing also reports no bypass, so the first check alone could pass
    // for the wrong reason. At least 11 decided reads must be found.
    EXPECT_GT(scan.Decided, 10) << "the scan found no read through the decision: it checks nothing";
}

// Tests the scan itself: known bypasses are added to a copy of the sources, and the scan has to
// name those places and no others.
TEST(TextInputRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    // The whole product is copied, not just the files to be changed, because the exemptions are
    // judged against the copy too; with files left out their entries would come back as stale.
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // (file, line added at its end): each reads text past the decision.
    const vxtest::TBypassLine bypasses[] = {
        {"import/converters/Bypass.cpp", "void A(const std::string& p) { std::ifstream in(p); }"},
        {"import/converters/Bypass.cpp", "FILE* B(const char* p) { return std::fopen(p, \"r\"); }"},
        {"import/converters/Bypass.cpp", "FILE* C(const char* p, const char* mode) { return fopen(p, mode); }"},
        {"import/converters/Bypass.cpp", "int D(const char* p) { return ::open(p, O_RDONLY); }"},
        {"import/converters/Bypass.cpp", "int E(const char* p, int flags) { return ::open(p, flags); }"},
        {"import/converters/Bypass.cpp", "void F(const QString& p) { QFile file(p); file.open(QIODevice::ReadOnly); }"},
        {"import/converters/Bypass.cpp", "xmlDocPtr G(const char* p) { return xmlReadFile(p, nullptr, 0); }"},
        {"import/converters/Bypass.cpp", "std::string H(const std::string& p) { return ReadInputBytes(p); }"},
        // A second read in an exempt file: its entry allows one.
        {"online/http/TPdgDownload.cpp", "std::string Again(const std::string& f) { std::ifstream in(f, std::ios::binary); return {}; }"},
        {"runtime/lib/bypass.py", "lines = open(path).readlines()"},
        {"runtime/lib/bypass.py", "text = io.open(path, 'r', encoding='cp1252').read()"},
        {"runtime/lib/bypass.py", "text = Path(path).read_text()"},
    };
    // The lines are written before the scan runs, and the places they landed on come back as the
    // expected set, so no line number is fixed here and the product files may grow.
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanReads(scratch.Path());
    // Equality of sets works both ways: a bypass the scan misses fails, and so does a place it
    // names that was not added here. The joined list is printed to show which.
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    // The added lines must not disturb the entries of the reads already there, also in the exempt
    // file that gets a second read.
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}

TEST(TextInputRoads, EveryConversionGoesThroughTheOneDecoder)
{
    const TDecoderScan scan = ScanDecoders(VX_SOURCE_DIR);
    // As with the reads, Roads holds allowed and refused conversions alike, so the total is the
    // decoder's own calls plus all of Roads.
    std::cout << "Decoder roads: " << scan.Decoder + scan.Roads.size() << " conversions; " << scan.Decoder
              << " through the decoder, " << scan.Verdict.Allowed << " named by the exemptions, "
              << scan.Verdict.Bypasses.size() << " outside" << std::endl;
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Turn text from outside into the program's Windows-1252 with Utf8ToWindows1252 (base/VxWindows1252.h); "
           "or name the conversion among the exemptions with its reason.";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "Exemptions that no longer match anything: take them off.";
    // A floor against an empty scan: fewer than three calls of the decoder would mean that the
    // names are no longer recognised.
    EXPECT_GE(scan.Decoder, 3) << "the scan found no call of the decoder: it checks nothing";
}

TEST(TextInputRoads, EverySecondDecoderADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // Covers each way ScanDecoders finds a conversion: the pattern with both == and !=, a Qt or
    // library call by its name, a value taken from libxml2, and a Python decode on a receiver. A
    // new name in kDecodingCalls or a new pattern deserves a line here.
    const vxtest::TBypassLine bypasses[] = {
        {"import/converters/Bypass.cpp", "bool A(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }"},
        {"import/converters/Bypass.cpp", "std::string B(const QByteArray& b) { return vxui::FromQt(QString::fromUtf8(b)); }"},
        {"import/converters/Bypass.cpp", "iconv_t C() { return iconv_open(\"WINDOWS-1252\", \"UTF-8\"); }"},
        {"import/converters/Bypass.cpp", "QString D(const QByteArray& b) { return QStringDecoder(QStringDecoder::Utf8)(b); }"},
        {"import/converters/Bypass.cpp", "int E(const xmlChar* in, int* n, unsigned char* out, int* m) { return UTF8Toisolat1(out, m, in, n); }"},
        {"import/converters/Bypass.cpp", "std::string F(xmlNode* n) { return reinterpret_cast<const char*>(xmlNodeGetContent(n)); }"},
        // A second one in an exempt file: its entry allows one.
        {"shell/verbs/VxAutomationCommand.cpp", "bool Again(char c) { return (c & 0xC0) != 0x80; }"},
        {"runtime/lib/bypass.py", "text = data.decode('utf-8')"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TDecoderScan scan = ScanDecoders(scratch.Path());
    // Here too a missed conversion and a wrongly named one both fail, since the two sets must be
    // equal.
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}
