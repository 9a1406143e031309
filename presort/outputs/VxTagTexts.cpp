// Texts the tag documents share.
#include "presort/outputs/VxTagTexts.h"

#include "base/VxException.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxRuntime.h"

// Reads the statement record that fits the sort's mail class into one neutral form, and turns
// offices, entry records and plain text into the strings a tag document is built from. Class 1
// takes the 3541 record, class 0 the 3600 and any other class the 3602, so callers need not know
// which form applied. The statement is read first, because the mailing's office text combines its
// city and state with the ZIP held in the current sort flags. No state is kept between calls, and
// whoever adds the header must also add the closing root tag.
TVxTagStatement TagStatement(const TVxPresortContext& ctx) {
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    const std::uint8_t mailClass = ctx.SortRules->MailClass;
    TVxTagStatement t;
    if (mailClass == 1) {
        const auto* s = options.CurrentAs<TVxUSPS3541Data>(otUsps3541);
        if (!s) throw EVxException("The sort holds no 3541 statement information");
        t.Title = s->PublicationTitle.Str();
        t.Date = s->IssueDate.Str();
        t.EntryCityState = s->EntryPostOffice.Str();
        t.ContactName = s->ContactName.Str();
        t.ContactPhone = s->ContactPhone.Str();
        return t;
    }
    // Both form types are held in the same record type, so one set of field reads serves class 0
    // and the rest.
    const auto* s = options.CurrentAs<TVxUSPS3602Data>(mailClass == 0 ? otUsps3600 : otUsps3602);
    if (!s) throw EVxException("The sort holds no statement information of its mail class");
    t.Title = s->UnnamedText751.Str();  // the title line
    t.Date = s->MailingDate.Str();
    t.EntryCityState = s->UnnamedText45.Str();  // the post office of entry's city and state
    t.ContactName = s->SignerName.Str();
    t.ContactPhone = s->SignerPhone.Str();
    return t;
}

std::string OfficeText(std::string_view cityState, std::string_view zip, std::string_view zip4) {
    std::string text = vxrt::Trim(cityState) + "  " + vxrt::Trim(zip);
    if (!vxrt::Trim(zip4).empty()) text += " - " + std::string(zip4);
    return text;
}

std::string MailingOfficeText(const TVxPresortContext& ctx, const TVxTagStatement& statement) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    return OfficeText(statement.EntryCityState, f.EntryZip.View(), f.EntryPlus4.View());
}

const TVxEPOSWeights* EntryRecordOf(const TVxPresortContext& ctx, std::int32_t entryNumber) {
    return entryNumber == 0 ? nullptr : ctx.OptionsList->FindApoeRecord(entryNumber);
}

void AddTagDocumentHeader(std::vector<std::string>& lines, const std::string& root, bool doctype,
                          const std::string& stylesheet, const std::string& schema) {
    lines.push_back(doctype ? "<?xml version=\"1.0\"?><!DOCTYPE " + root + " []>" : "<?xml version=\"1.0\"?>");
    lines.push_back("<?xml-stylesheet href=\"" + stylesheet + "\" type=\"text/xsl\" ?>");
    lines.push_back("<" + root + " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    // Closes the start tag left open by the line before, so these two lines must stay adjacent and
    // in this order.
    lines.push_back("xsi:noNamespaceSchemaLocation=\"reports/" + schema + "\">");
}

std::string Element(std::string_view name, std::string_view text) {
    std::string line = "<";
    line += name;
    line += '>';
    // Only the text is escaped; the name goes in as it stands, twice, so it must already be a
    // valid element name.
    line += TVxPSCommonDataAndRoutines::XmlEscape(text);
    line += "</";
    line += name;
    line += '>';
    return line;
}
