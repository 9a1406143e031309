// Texts the tray tags, pallet placards and container tags share: the
// statement's title, date and entry office, the office texts of entry
// records, the four header lines of a tag document and its text nodes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "presort/core/VxPresortContext.h"

struct TVxEPOSWeights;

// The statement record of the mail class, read for the tag documents.
struct TVxTagStatement {
    std::string Title;           // publication title (Periodicals) or title line
    std::string Date;            // issue date (Periodicals) or mailing date
    std::string EntryCityState;  // the statement's post office of entry
    std::string ContactName, ContactPhone;
};

// Raises EVxException when the options hold no statement record of the mail class.
TVxTagStatement TagStatement(const TVxPresortContext& ctx);

// "<city>  <zip>", then " - <zip4>" when the add-on is not blank; each part trimmed.
std::string OfficeText(std::string_view cityState, std::string_view zip, std::string_view zip4);
// The mailing's own post office of entry as an office text.
std::string MailingOfficeText(const TVxPresortContext& ctx, const TVxTagStatement& statement);
// The entry record of a group; null for number 0 or no match.
const TVxEPOSWeights* EntryRecordOf(const TVxPresortContext& ctx, std::int32_t entryNumber);

// The four lines that open a tag document: the XML declaration (with an
// empty document type when `doctype` is set), the stylesheet, and the root
// start tag, whose last line alone names the schema.
void AddTagDocumentHeader(std::vector<std::string>& lines, const std::string& root, bool doctype,
                          const std::string& stylesheet, const std::string& schema);
// "<name>text</name>", the text escaped.
std::string Element(std::string_view name, std::string_view text);
