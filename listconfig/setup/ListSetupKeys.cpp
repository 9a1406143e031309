/*
 * Holds the fixed tables that tie setup controls to list keys, and the small conversions for the
 * values typed into them. Four helpers build the table rows, one for each control kind, so that a
 * row states only what its kind needs. A lookup row carries just a name, which FindLookup resolves
 * to the SQL in ListSetupLookups. The tables are built on the first call and shared by reference
 * afterwards, so callers can keep pointers into them.
 */
#include "listconfig/setup/ListSetupKeys.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

using K = TKeyControl;
using M = TChangeMark;

// The fields left out keep their defaults: a range of 0 to 0, no length limit and no lookup.
TKeyBinding Check(const char* control, const char* caption, const char* key, M mark)
{
    // The values are matched by position, so their order must follow the field order of
    // TKeyBinding; control, caption and key are all plain texts, and the compiler would not notice
    // a swap.
    return {control, caption, K::Check, key, mark};
}

// The length limit has no default, so each text row has to state one; 0 would mean no limit.
TKeyBinding Text(const char* control, const char* caption, const char* key, M mark, int maxLength,
                 bool digitsOnly = false)
{
    TKeyBinding b {control, caption, K::Text, key, mark};
    b.maxLength = maxLength;
    b.digitsOnly = digitsOnly;
    return b;
}

// Takes no change mark, because number rows are always tracked with Mark. A row that needs Config
// would have to set it after this call.
TKeyBinding Number(const char* control, const char* caption, const char* key, int minimum, int maximum)
{
    TKeyBinding b {control, caption, K::Number, key, M::Mark};
    b.minimum = minimum;
    b.maximum = maximum;
    return b;
}

// Lookup rows are always tracked with Config. The last argument must match a name in
// ListSetupLookups letter for letter, otherwise FindLookup returns null for it.
TKeyBinding Lookup(const char* control, const char* caption, const char* key, const char* lookup)
{
    TKeyBinding b {control, caption, K::Lookup, key, M::Config};
    // Only the pointer is stored, as with the other texts of a binding. The tables pass string
    // literals, which live as long as the program; a temporary string's text would dangle.
    b.lookup = lookup;
    return b;
}

}  // namespace

// Returns the same table on each call. It is a local static, so its first construction is also
// thread-safe.
const std::vector<TKeyBinding>& PeriodicalMailBindings()
{
    // Go by the key, not by the control's name: dbc2cNonSubscribersAreOver10PctLimit stands for
    // the fifty percent rule, and dbc2cPrintNonInsertedPapersLast for printing inserted papers
    // first. The "Auto" boxes and the paper limits beside them have separate keys, so the manual
    // number is kept apart from the choice. The text limits count the hyphen: 12345-6789 fills the
    // 10 characters of the permit ZIP, and 1234-5678 the 9 of the publication number. The
    // publication number and name use keys outside the Periodical group.
    static const std::vector<TKeyBinding> table {
        Check("dbc2cWalkSequenceAscendingOrder", "Walk Sequence Ascending Order",
              "List.PostalSort.Periodical.UseAscendingWalkSequence", M::Config),
        Check("dbc2cAutomatedMailing", "Barcoded Mailing", "List.PostalSort.Periodical.UseAutomation", M::Config),
        Check("dbc2cPrintCarrierRouteCode", "Print Carrier Route Code", "List.PostalSort.Periodical.PrintCarrierRoute",
              M::Config),
        Check("dbc2cUseNameFieldForFirms", "Use Name Field for Firms", "List.PostalSort.Periodical.UseFirmName",
              M::Config),
        Check("dbc2cNonSubscribersAreOver10PctLimit", "Non-subscribers Are Over 50% Limit",
              "List.PostalSort.Periodical.NonSubscribersExceedFiftyPercentRule", M::Config),
        Check("dbc2cPrintNonInsertedPapersLast", "Print Inserted Papers First",
              "List.PostalSort.Periodical.PrintInsertedPapersFirst", M::Config),
        Lookup("lcb2cSackLabelLine2", "Sack Label Line 2:", "List.PostalSort.Periodical.PublicationType",
               "NewsOrPeriodical"),
        Check("dbc2CUseTubs", "Use Tubs", "List.PostalSort.Periodical.Tub.UseTubs", M::Config),
        Check("dbc2CAllTubs", "All Tubs", "List.PostalSort.Periodical.Tub.UseAllTubs", M::Config),
        Check("dbc2cTubsPrintLast", "Tubs Print Last", "List.PostalSort.Periodical.Tub.PrintLast", M::Config),
        Check("cbMFlatsPer", "Flats are Machinable", "List.PostalSort.Periodical.Flats.Machinable", M::Mark),
        Check("cbMDSper", "Meets Deflection Standards", "List.PostalSort.Periodical.Flats.MeetsDeflectionStandard",
              M::Mark),
        Check("cb2cAutoPapersPerSack", "Auto", "List.PostalSort.Periodical.Sack.MaxPapersAuto", M::Mark),
        Number("te2cMaxPapersPerSack", "Max Papers Per Sack:", "List.PostalSort.Periodical.Sack.MaxPapersManual", 24,
               999),
        Check("cb2cAutoPapersPerBundle", "Auto", "List.PostalSort.Periodical.Bundle.MaxPapersAuto", M::Mark),
        Number("te2cMaxPapersPerBundle", "Max Papers Per Bundle:", "List.PostalSort.Periodical.Bundle.MaxPapersManual",
               6, 999),
        Number("te2cMaxPapersPerTub", "Max Papers Per Tub:", "List.PostalSort.Periodical.Tub.MaxPapersManual", 24,
               999),
        Text("te2cPublicationNumber", "USPS Publication Number:", "List.Publication.Number", M::Config, 9),
        Text("te2cPublicationName", "Publication Name:", "List.Publication.Name", M::Mark, 30),
        Lookup("lcb2cForm", "Use &Form:", "List.PostalSort.Periodical.FormType", "Form2C"),
        Check("cbPeriodicalPending", "Use Periodical Pending Permit:", "List.PostalSort.Periodical.Pending.Enabled",
              M::Mark),
        Text("tePendingZipPlus4", "Permit ZIP + 4:", "List.PostalSort.Periodical.Pending.PermitZipPlus4", M::Mark, 10),
        Text("tePendingPermit", "Permit Number:", "List.PostalSort.Periodical.Pending.PermitNumber", M::Config, 8,
             true),
        Lookup("lcb2cAddressSelectType", "Address Select:", "List.PostalSort.Periodical.AddressSelectOption",
               "AddressSelect"),
        Check("dbc2cUseDiscountADC", "Receive DADC Discount", "List.PostalSort.Periodical.ClaimADCDiscount",
              M::Config),
        Check("dbc2cUseSkipSackLabelTable", "Use Skip Sack Labels Table",
              "List.PostalSort.Periodical.UseSkipContainerTagTable", M::Config),
        Check("dbc2cUseSackTableOverride", "Use Sack Table Override",
              "List.PostalSort.Periodical.UseContainerNumberOverride", M::Config),
        Check("cbMFDDUPNCT", "Print Unofficial DDU Sack/Tray Tags", "List.PostalSort.Periodical.DDU.PrintNonContainerTags",
              M::Config),
    };
    return table;
}

// Built and shared like the periodical table, but with keys of its own under Standard, so a change
// to one mail class leaves the other alone.
const std::vector<TKeyBinding>& MarketingMailBindings()
{
    // The ranges are not simply copied from the other page: a bundle here starts at 10 papers
    // where the periodical one starts at 6, while sacks run from 24 to 999 on both. The
    // AddressSelect lookup serves both pages, so a change to its SQL shows on each of them.
    static const std::vector<TKeyBinding> table {
        Text("te3cPermitNumber", "USPS Permit Number:", "List.PostalSort.Standard.PermitNumber", M::Config, 8, true),
        Lookup("lcb3cForm", "Use Form:", "List.PostalSort.Standard.FormType", "Form3C"),
        Text("te3cPublicationTitle", "Publication Title:", "List.PostalSort.Standard.PublicationTitle", M::Config, 30),
        Check("dbc3cWalkSequenceAscendingOrder", "Walk Sequence Ascending Order",
              "List.PostalSort.Standard.UseAscendingWalkSequence", M::Config),
        Check("dbc3cAutomatedMailing", "Automated Mailing", "List.PostalSort.Standard.UseAutomation", M::Config),
        Check("dbc3cPrintCarrierRouteCode", "Print Carrier Route Code", "List.PostalSort.Standard.PrintCarrierRoute",
              M::Config),
        Check("dbc3cUseCurrentResident", "Use \"Resident or ...\"",
              "List.PostalSort.Standard.UseCurrentResidentOrBoxHolder", M::Config),
        Check("dbc3cPrintNonInsertedPapersLast", "Print Inserted Papers First",
              "List.PostalSort.Standard.PrintInsertedPapersFirst", M::Config),
        Lookup("lcb3cMailEntryPoint", "Mail Delivered To:", "List.PostalSort.Standard.MailEntryPoint", "MailDelivery"),
        Lookup("lcb3cSortType", "Type of Sort:", "List.PostalSort.Standard.SortType", "SortType"),
        Check("cbMFlatsStd", "Pieces are Machinable", "List.PostalSort.Standard.Pieces.Machinable", M::Mark),
        Check("cbMDSstd", "Meets Deflection Standards", "List.PostalSort.Standard.Pieces.MeetsDeflectionStandard",
              M::Mark),
        Check("cb3cAutoPapersPerSack", "Auto", "List.PostalSort.Standard.Sack.MaxPapersAuto", M::Mark),
        Number("te3cMaxPapersPerSack", "Max Papers Per Sack:", "List.PostalSort.Standard.Sack.MaxPapersManual", 24, 999),
        Check("cb3cAutoPapersPerBundle", "Auto", "List.PostalSort.Standard.Bundle.MaxPapersAuto", M::Mark),
        Number("te3cMaxPapersPerBundle", "Max Papers Per Bundle:", "List.PostalSort.Standard.Bundle.MaxPapersManual",
               10, 999),
        Lookup("lcb3cAddressSelectType", "Address Select:", "List.PostalSort.Standard.AddressSelectOption",
               "AddressSelect"),
        Check("dbcPnOnEcr", "Print Bar Code on ECR Labels", "List.PostalSort.Standard.PrintBarCodeOnECRLabels",
              M::Config),
        Check("dbc3cUseSkipSackLabelsTable", "Use Skip Sack Labels Table",
              "List.PostalSort.Standard.UseSkipContainerTagTable", M::Config),
        Check("dbc3cUseSackTableOverride", "Use Sack Table Override",
              "List.PostalSort.Standard.UseContainerNumberOverride", M::Config),
        Check("dbc3cBundleRouteTable", "Use Shopper Bundle Route Table", "List.PostalSort.Standard.UseBundleRouteTable",
              M::Config),
    };
    return table;
}

// Each statement selects the id first and the shown text second, and a new one must keep that
// order.
const std::vector<TLookupSource>& ListSetupLookups()
{
    // Statuses without a shopper text are filtered out, as they would have nothing to show.
    // MailDelivery is sorted by its text, so a row's place in the list says nothing about its id.
    static const std::vector<TLookupSource> table {
        {"AddressQuality",
         "select CASS_STATUS_ID, AUTOMATED_SHOPPER_STATUS from TLKP_CASS_STATUS "
         "where AUTOMATED_SHOPPER_STATUS is not null order by CASS_STATUS_ID"},
        {"NewsOrPeriodical",
         "select NEWS_OR_PERIODICAL_ID, NEWS_OR_PERIODICAL from TLKP_NEWS_OR_PERIODICAL order by NEWS_OR_PERIODICAL_ID"},
        {"Form2C", "select FORM_2C_TYPE_ID, FORM_2C_TYPE from TLKP_FORM_2C order by FORM_2C_TYPE_ID"},
        {"Form3C", "select FORM_3C_TYPE_ID, FORM_3C_TYPE from TLKP_FORM_3C order by FORM_3C_TYPE_ID"},
        {"AddressSelect",
         "select ADDRESS_SELECT_TYPE_ID, ADDRESS_SELECT_TYPE from TLKP_ADDRESS_SELECT_TYPE "
         "order by ADDRESS_SELECT_TYPE_ID"},
        {"SortType", "select SORT_TYPE_ID, SORT_TYPE from TLKP_SORT_TYPE"},
        {"MailDelivery", "select MAIL_ENTRY_TYPE_ID, MAIL_ENTRY_TYPE from TLKP_STD_MAIL_DELIVERY order by MAIL_ENTRY_TYPE"},
    };
    return table;
}

// Compares the whole name, case included, and returns null when none fits, so the result must be
// checked before use. A pointer that is returned stays valid, since the table is constant and
// lives until the program ends.
const TLookupSource* FindLookup(const std::string& name)
{
    for (const auto& source : ListSetupLookups())
        if (name == source.name) return &source;
    return nullptr;
}

// Accepts the whole text or nothing: "+12" gives 12 and "-5" gives -5, while "12a", " 12", an
// empty text and a number too large for int give 0. A typed "0" cannot be told from a bad text by
// the result.
int IntegerOfText(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus has to be stepped over
    // first.
    if (first != last && *first == '+') ++first;
    int value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // The check that parsing reached the end is what rejects "12a"; from_chars alone would report
    // success with 12.
    return error == std::errc() && end == last && first != last ? value : 0;
}

// The minimum must not exceed the maximum, or std::clamp is undefined. With 24 and 999, 1200
// becomes 999 and the 0 that IntegerOfText gives for a bad text becomes 24. A binding without a
// range, 0 to 0, would turn every value into 0.
int ClampToRange(int value, int minimum, int maximum)
{
    return std::clamp(value, minimum, maximum);
}

// Everything but digits is dropped first, so the result can be passed in again without change:
// "123-456" becomes 123456 and then "123-456" once more.
std::string FormatMailerID(const std::string& text)
{
    std::string digits;
    // The cast matters for characters above 127, which may be negative as plain char and are then
    // not valid arguments for std::isdigit.
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() == 6) return digits.substr(0, 3) + "-" + digits.substr(3);
    if (digits.size() == 8) return digits.substr(0, 4) + "-" + digits.substr(4);
    // Seven digits come back as they are, and a text without digits gives an empty one, so a
    // result here is no proof of a complete number.
    return digits;
}
