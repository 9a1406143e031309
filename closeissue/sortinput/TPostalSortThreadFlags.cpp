// The sorting-flags record and the postage-statement record of the
// Periodicals (PS Form 3541) and Marketing Mail (PS Form 3602) sort inputs,
// and the writers that start with them (see TPostalSortThread.h).
#include "closeissue/sortinput/TPostalSortThread.h"

#include "closeissue/sortinput/SortInputText.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/os/FileNames.h"
#include "presort/core/VxPostalSort.h"

#include <cmath>
#include <cstdio>

using namespace sortinput;

namespace {

// Both prefixes end in a dot, so a setting name is appended directly: kPer + "SCF.Entry" reads
// List.PostalSort.Periodical.SCF.Entry. The Marketing Mail settings are stored under Standard.
const std::string kPer = "List.PostalSort.Periodical.";
const std::string kStd = "List.PostalSort.Standard.";

// The list's file name cut to 30 characters, then without its extension.
std::string ListBaseName(const std::string& fileName)
{
    // The cut comes first, so the result has at most 30 characters and fits columns 92 to 121,
    // ahead of the field at 123. An extension that straddles the cut is shortened and then dropped
    // with its dot.
    return vxos::WithoutExtension(fileName.substr(0, 30));
}

// Formats a count for the variable part. A negative value is written as 0, because the cast would
// otherwise turn it into a huge number. The format must hold exactly one llu conversion. Its width
// is a minimum: with "%02llu", 5 gives "05" but 123 gives "123", one column wider, which shifts
// the fields behind it.
std::string Unsigned(std::int64_t value, const char* format)
{
    char buffer[40];
    // Forty characters hold any 64-bit value, which needs at most 20 digits, at the widths used
    // here.
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long long>(value < 0 ? 0 : value));
    return buffer;
}

// The fields of a variable part, each behind one blank.
class TFields {
public:
    // Keeps a reference, so the line must outlive this object, and text is added behind whatever
    // the line holds at that moment. Cut the line to its fixed length before the first field is
    // added.
    explicit TFields(std::string& line) : line_(line) {}
    TFields& operator<<(const std::string& field)
    {
        // The blank is added even for an empty field. No padding is done here, so the caller has
        // to bring each value to its full width.
        line_ += ' ';
        line_ += field;
        return *this;
    }

private:
    std::string& line_;
};

// Gives three characters in both cases, so the fields behind it stay in their columns.
std::string SharedMailer(const TSortKeys& k, const std::string& cls)
{
    if (!k.B("List.MailXML." + cls + ".SharedMailerID")) return "N  ";
    const std::string rank = std::to_string(k.I("List.MailXML." + cls + ".SerialRank"));
    // Only the last digit of the rank is kept: rank 14 gives "Y 4". std::to_string returns at
    // least one character, so the substr start cannot fall below zero.
    return "Y " + rank.substr(rank.size() - 1);
}

// The two separating blanks stay even when a part is empty, so the callers pass the result through
// PutField with a width of 35.
std::string CityStateZip(const TSortKeys& k, const std::string& prefix)
{
    return k.S(prefix + "City") + " " + k.S(prefix + "State") + " " + k.S(prefix + "ZIP");
}

// The stored one-letter choice; a blank keeps the columns behind it in place.
std::string FillCompletely(const TSortKeys& k)
{
    const std::string value = k.S("List.PostalSort.FillPostageStatementCompletely");
    return value.empty() ? " " : value;
}

std::string Phone15(const std::string& phone)
{
    // A blank number skips the formatter and becomes 15 blanks. Other numbers are padded before
    // formatting and again afterwards, since the formatted text may differ in length from its
    // input.
    return Trim(phone).empty() ? std::string(15, ' ') : Pad(FormatPhoneNumber(Pad(phone, 15), true), 15);
}

}  // namespace

// Walks all archived 3553 reports in ascending date order and keeps the last row's value. No rows
// gives an empty string, while a null date in the last row gives ten blanks. The flag writers
// depend on that difference: only the empty string makes them skip the CASS query.
std::string TPostalSortThread::Last3553Date()
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL("Select CLOSE_DATE From TBL_POSTAL_REP_ARCHIVE Where REPORT_TYPE = 'USPS3553' Order by CLOSE_DATE");
    std::string last;
    for (q.ExecQuery(); !q.Eof(); q.Next()) last = q.Fields(0).IsNull() ? std::string(10, ' ') : UsDate(q.Fields(0).AsDateTime());
    return last;
}

// The select must deliver the date in its first column. A min() without grouping returns one row
// even when no address matches, with null in it, so the null test is what handles an empty
// selection. Eof is tested first so that no field is read without a row.
std::string TPostalSortThread::EarliestCassDate(const std::string& select)
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL(select);
    q.ExecQuery();
    return q.Eof() || q.Fields(0).IsNull() ? std::string(10, ' ') : UsDate(q.Fields(0).AsDateTime());
}

// Builds the periodicals flags record in two parts: columns 1 to 204 are written by position into
// a blank line, then the rest is appended field by field through TFields. listId_ must be set
// before the call, as it goes into the second part. Two queries may run on the way, for the report
// date and the CASS date.
std::string TPostalSortThread::PeriodicalFlags()
{
    const TSortKeys& k = Keys;
    const TCloseIssueCache& c = CloseIssueCache;
    const bool alternate = k.B("List.MailXML.Periodical.AlternatePOE.Use");
    // This prefix selects the ZIP and the Plus4 together, so both come from the same entry point.
    const std::string poe = alternate ? "List.MailXML.Periodical.AlternatePOE." : "List.PostalSort.POE.";
    const std::string entryZip = k.S(poe + "ZIP");
    // Filled only when the alternate entry point replaces the regular one. The variable part then
    // carries the regular ZIP as well, and five blanks otherwise.
    const std::string regularZip = alternate ? k.S("List.PostalSort.POE.ZIP") : std::string();
    const bool automation = c.periodicalAutomation;
    const bool sampling = k.B("List.Newspaper.Sampling.Smart.Enabled") || k.B("List.Newspaper.Sampling.NonLabeled.Enabled");

    // Starts as blanks, so every column not written below is a separator or an empty field. The
    // 600 is only working room; the line is cut to 204 before the variable part.
    std::string line(600, ' ');
    PutAt(line, 1, "001");
    // A ZIP that is not exactly five characters long, including an empty one, is replaced by
    // zeros, which keeps the field width. The content is not checked for digits.
    PutAt(line, 5, entryZip.size() == 5 ? entryZip : "00000");
    PutAt(line, 11, "P");
    PutAt(line, 13, "F");
    PutAt(line, 15, YN(k.B(kPer + "UseAscendingWalkSequence")));
    PutAt(line, 19, YN(automation));
    // Sampling switches the DMM 920 rules off only together with DDU containers. With the rules
    // and sampling on, containers on gives N and containers off gives Y.
    PutAt(line, 21, YN(k.B(kPer + "UseDMM920Rules") && !(sampling && k.B(kPer + "DDU.UseContainers"))));
    PutAt(line, 23, YN(k.I(kPer + "PublicationType") == 1));
    PutAt(line, 25, Count4(k.I(kPer + "Bundle.MaxPapers")));
    PutAt(line, 30, Weight6(SingleCopyWeight));
    PutAt(line, 37, "00000");
    PutAt(line, 43, "00000");
    PutAt(line, 49, k.B(kPer + "SCF.Entry") ? "S" : "D");
    PutAt(line, 51, "Y");
    PutAt(line, 53, "P");
    // The setting is a negative, so its sense is turned round here: NoSpecialFirms set gives N.
    PutAt(line, 55, k.B("List.PostalSort.NoSpecialFirms") ? "N" : "Y");
    PutAt(line, 57, "001");
    PutAt(line, 61, YN(automation));
    PutAt(line, 63, YN(k.B(kPer + "UseContainerNumberOverride")));
    PutAt(line, 65, "0.0000");
    PutAt(line, 72, "N");
    // Both texts have five characters and fill columns 74 to 78, leaving 79 as the separator.
    PutAt(line, 74, k.B(kPer + "ClaimADCDiscount") ? "Yes  " : "No   ");
    PutAt(line, 80, YN(k.B(kPer + "BarCodeECRPieces")));
    PutAt(line, 82, YN(k.B(kPer + "Flats.Machinable")));
    PutAt(line, 84, "N");
    PutAt(line, 86, "N");
    PutAt(line, 88, YN(k.B(kPer + "UseFirmName")));
    PutAt(line, 90, YN(k.B(kPer + "PrintInsertedPapersFirst")));
    PutAt(line, 92, ListBaseName(ListFileName));
    PutAt(line, 123, Count4(k.I(kPer + "Sack.MaxPapers")));
    PutAt(line, 128, "00");
    PutAt(line, 131, "N");
    PutAt(line, 133, "Y");
    PutAt(line, 135, YN(k.B(kPer + "NonSubscribersExceedFiftyPercentRule")));
    const std::string last3553 = Last3553Date();
    PutAt(line, 137, last3553.empty() ? std::string(10, ' ') : last3553);
    // Without an archived 3553 report the address table is not queried and the CASS date stays
    // blank. The query takes in only domestic addresses, counting a null country as domestic.
    PutAt(line, 148, last3553.empty() ? std::string(10, ' ')
                                      : EarliestCassDate("select min(cass_date) as min_date from tbl_address "
                                                         "where np_status_id = 1 and np_delivered_by_id = 1 "
                                                         "and (country is null or country in ('USA', 'U.S.A'))"));
    PutAt(line, 159, "Y");
    PutAt(line, 161, "Y");
    PutAt(line, 163, YN(k.B(kPer + "Tub.UseTubs")));
    PutAt(line, 165, "N");
    PutAt(line, 167, Count4(k.I(kPer + "Tub.MaxPapers")));
    PutAt(line, 172, "N");
    PutAt(line, 174, "N");
    // The substr holds the value to columns 176 to 179; a longer one would run into the separator
    // at 180.
    PutAt(line, 176, ZeroLeft(k.S(poe + "Plus4"), 4).substr(0, 4));
    PutAt(line, 181, YN(k.B(kPer + "Tub.PrintLast")));
    PutAt(line, 183, YN(k.B(kPer + "Tub.UseAllTubs")));
    // Twenty characters from column 185 end at 204, the last fixed column, which is where the line
    // is cut next.
    PutField(line, 185, "Vers: " + ProgramVersion, 20);
    line.resize(204);

    TFields f(line);
    // From here position follows from order and width alone: the first separator is column 205 and
    // this field is 206. Adding, removing or widening a field moves everything behind it.
    // ForceBundles is written reversed, N when set. The serial numbers come from slots 0, 1 and 2,
    // zero-filled to 12, 8 and 9 digits.
    f << " " << "Y" << YN(k.B("List.PostalSort.NoSpecialDDU")) << "N" << "N"
      << YN(k.B("List.PostalSort.UseAlternateWalkSequence")) << YN(c.periodicalBundlesOnPallets) << "N" << "N" << "N"
      << "N" << Blanks(k.I(kPer + "DDU.MaxBundleWeight"), 7) << Blanks(k.I(kPer + "Pallet.MaxWeightCalculated"), 7)
      << Blanks(k.I(kPer + "Pallet.MinWeightCalculated"), 7) << "0000000" << "0000000" << "0000000"
      << YN(k.B(kPer + "ClaimInCountyDiscount")) << (k.B(kPer + "Tub.ForceBundles") ? "N" : "Y")
      << YN(k.B(kPer + "ClaimSaturationHighDensity")) << YN(k.B(kPer + "Containers.Commingle"))
      << YN(k.B(kPer + "Pallet.IgnoreContainerTypeForStats")) << YN(k.B(kPer + "DDU.UseContainers")) << "Y"
      << YN(k.B("List.PostalSort.AddPiecesToWSBundles")) << YN(k.B("List.PostalSort.DetermineInCounty")) << "N"
      << listId_ << "N" << YN(k.B(kPer + "Flats.MeetsDeflectionStandard")) << SackMaxWeight(k.I(kPer + "Sack.MaxWeight"))
      << YN(k.B(kPer + "UseSmallSatBundles")) << YN(k.B("List.Newspaper.Sampling.NonLabeled.IncludeResidentialOnly"))
      << YN(k.B("List.PostalSort.NumberContainersInStatReportSeqence")) << YN(k.B(kPer + "Pallet.MADCPallet"))
      << YN(k.B(kPer + "Pallet.MakeMADCPalletAfterSacksTubs"))
      << YN(k.B("List.Newspaper.Sampling.NonLabeled.AllowSubscriberCount"))
      << (regularZip.empty() ? std::string(5, ' ') : regularZip)
      << YN(k.B(kPer + "Sampling.InCounty.LimitTo50Percent")) << YN(k.B(kPer + "Containers.Use24CountMinimum"))
      << Pad(Trim(k.S(kPer + "IntelligentMail.MailerID")), 9) << Unsigned(NextSerialNumbers[0], "%012llu")
      << Unsigned(NextSerialNumbers[1], "%08llu") << Unsigned(NextSerialNumbers[2], "%09llu")
      << YN(k.B("List.MailXML.Periodical.UseFullService")) << YN(k.B(kPer + "IntelligentMail.UseOneCodeACS"))
      << YN(k.B(kPer + "IntelligentMail.UseOneCodeDestinationConfirm"))
      << YN(k.B(kPer + "IntelligentMail.UseOneCodeOriginConfirm"))
      << YN(k.B(kPer + "IntelligentMail.UseFullServiceACS")) << YN(k.B(kPer + "IntelligentMail.UseIMbTracing"))
      << YN(k.B(kPer + "FSS.CreateFacilityContainers")) << YN(k.B(kPer + "FSS.FacilityAcceptsNonPalletized"))
      << YN(k.B(kPer + "FSS.IncludeOtherPieces")) << YN(k.B(kPer + "FSS.MandatoryUseOnly"))
      << YN(k.B(kPer + "FSS.MeetsPieceRequirements")) << YN(k.B(kPer + "InsertBlankLine")) << " "
      << engine_->GetTablesVersion() << YN(c.periodicalSacksOnPallets) << "N" << SharedMailer(k, "Periodical")
      << Unsigned(k.I(kPer + "MinimumCountForFirmBundle"), "%02llu") << YN(k.B(kPer + "Pending.Enabled")) << "N"
      << Unsigned(k.I(kPer + "Bundle.MinPapersforOverFlowBundle"), "%01llu")
      << FillCompletely(k)
      << YN(k.B(kPer + "DDU.AllowLessThanMinBundleCountForPostalRouteBundlesInNonContainers"))
      << YN(k.B(kPer + "Pallet.Allow1PaperDDUPallets")) << "000" << "N"
      << YN(k.B("List.Newspaper.Sampling.Smart.ReceiveAddressCorrections")) << YN(k.B(kPer + "Pallet.UseAPCName"))
      << Unsigned(k.I(kPer + "Pallet.SpExcMinWeight"), "%7llu") << YN(k.B(kPer + "Pallet.EnableSpecialPallets")) << "N"
      << Unsigned(k.I(kPer + "Sack.MinPapersforOverFlowSack"), "%02llu")
      << Unsigned(k.I(kPer + "Tub.MinPapersforOverFlowTub"), "%01llu") << YN(k.B(kPer + "DDU.PrintNonContainerTags"))
      << YN(k.B("List.MailXML.Periodical.UseEInduction")) << YN(k.B("List.PostalSort.PrintExtraInfoOnPallets"))
      << YN(k.B("List.PostalSort.PrintContactInfoOnPalletPlacards")) << Zeros(k.I("User.SiteID"), 10)
      << ZeroLeft(std::to_string(k.I(kPer + "Pallet.Extra8125PalletWeight")), 3)
      << YN(k.B(kPer + "Bundle.SmoothOverFlowBundle")) << YN(k.B(kPer + "UseSCFRule")) << "000" << "F"
      << YN(k.B(kPer + "SpecialCommingle"));
    return line;
}

// Builds the Marketing Mail counterpart of PeriodicalFlags with the same fixed columns and the
// same 204-column cut. Settings that do not apply are written as constants so that the columns
// stay filled. newspaperRun affects only which addresses supply the CASS date. listId_ must be set
// beforehand here too.
std::string TPostalSortThread::MarketingFlags(bool newspaperRun)
{
    const TSortKeys& k = Keys;
    const TCloseIssueCache& c = CloseIssueCache;
    const int sortType = k.I(kStd + "SortType");
    const std::string permitZip4 = k.S(kStd + "PermitZipPlus4");
    const bool permitBlank = Trim(permitZip4).empty();
    // A permit ZIP takes precedence over the entry point's. From "12345-6789" this takes "12345",
    // and the next statement takes "6789" from index 6, skipping the hyphen at index 5. The test
    // for more than five characters keeps that substr from starting past the end, which would
    // throw.
    const std::string entryZip = permitBlank ? k.S("List.PostalSort.POE.ZIP") : permitZip4.substr(0, 5);
    const std::string entryPlus4 =
        !permitBlank && permitZip4.size() > 5 ? permitZip4.substr(6, 4) : k.S("List.PostalSort.POE.Plus4");
    const bool automation = c.marketingAutomation;
    const int entryPoint = k.I(kStd + "MailEntryPoint");

    std::string line(600, ' ');
    PutAt(line, 1, "001");
    PutAt(line, 5, entryZip.size() == 5 ? entryZip : "00000");
    PutAt(line, 11, "S");
    // Sort type 2 also decides which weight columns are filled below.
    PutAt(line, 13, sortType == 2 ? "L" : "F");
    PutAt(line, 15, YN(k.B(kStd + "UseAscendingWalkSequence")));
    PutAt(line, 17, "M");
    PutAt(line, 19, YN(automation));
    PutAt(line, 21, YN(k.B(kStd + "UseDMM920Rules") && !k.B(kStd + "UseBundleRouteTable")));
    PutAt(line, 23, "N");
    PutAt(line, 25, Count4(k.I(kStd + "Bundle.MaxPapers")));
    // The copy weight goes either here, for sort type 1, or into columns 37 and 43, for sort type
    // 2. With any other type all three fields are zero.
    PutAt(line, 30, sortType == 1 ? Weight6(SingleCopyWeight) : "000000");
    PutAt(line, 37, sortType == 2 ? Zeros(static_cast<std::int64_t>(std::trunc(SingleCopyWeight)), 5) : "00000");
    // The product is truncated, not rounded, and is taken from the full weight rather than from
    // the truncated one. A weight of 250.7 gives 250 in column 37 and, from 122.34, 122 here.
    PutAt(line, 43, sortType == 2 ? Zeros(static_cast<std::int64_t>(std::trunc(SingleCopyWeight * 0.488)), 5) : "00000");
    // Entry point 2 gives S and 3 gives B; every other value, an unset one included, falls to D.
    PutAt(line, 49, entryPoint == 2 ? "S" : entryPoint == 3 ? "B" : "D");
    PutAt(line, 51, YN(k.B(kStd + "UseECR")));
    PutAt(line, 53, "P");
    PutAt(line, 55, "N");
    PutAt(line, 57, "000");
    PutAt(line, 61, YN(automation));
    PutAt(line, 63, YN(k.B(kStd + "UseContainerNumberOverride")));
    PutAt(line, 65, "0.0000");
    PutAt(line, 72, "N");
    PutAt(line, 74, "No   ");
    PutAt(line, 80, YN(k.B(kStd + "PrintBarCodeOnECRLabels")));
    PutAt(line, 82, YN(k.B(kStd + "Pieces.Machinable")));
    PutAt(line, 84, YN(k.B(kStd + "UseEMMTrays")));
    PutAt(line, 86, "N");
    PutAt(line, 88, "N");
    PutAt(line, 90, YN(k.B(kStd + "PrintInsertedPapersFirst")));
    PutAt(line, 92, ListBaseName(ListFileName));
    PutAt(line, 123, Count4(k.I(kStd + "Sack.MaxPapers")));
    PutAt(line, 128, "00");
    PutAt(line, 131, "N");
    PutAt(line, 133, "Y");
    PutAt(line, 135, "N");
    const std::string last3553 = Last3553Date();
    PutAt(line, 137, last3553.empty() ? std::string(10, ' ') : last3553);
    // As for periodicals, no archived report means no query. The run type chooses between the
    // newspaper and the shopper status columns, and neither query filters by country.
    PutAt(line, 148, last3553.empty() ? std::string(10, ' ')
                                      : EarliestCassDate(newspaperRun
                                                             ? "select min(cass_date) as min_date from tbl_address where "
                                                               "np_status_id = 1 and np_delivered_by_id = 1"
                                                             : "select min(cass_date) as min_date from tbl_address where "
                                                               "shopper_status_id = 1 and shopper_delivered_by_id = 1"));
    PutAt(line, 159, "Y");
    PutAt(line, 161, "N");
    PutAt(line, 163, YN(k.B(kStd + "Tub.UseTubs")));
    PutAt(line, 165, "N");
    PutAt(line, 167, Count4(k.I(kStd + "Tub.MaxPapersManual")));
    PutAt(line, 172, "N");
    PutAt(line, 174, "N");
    PutAt(line, 176, ZeroLeft(entryPlus4, 4).substr(0, 4));
    PutAt(line, 181, YN(k.B(kStd + "Tub.PrintLast")));
    PutAt(line, 183, YN(k.B(kStd + "Tub.UseAllTubs")));
    PutField(line, 185, "Vers: " + ProgramVersion, 20);
    line.resize(204);

    TFields f(line);
    // The first field uses column 206, which periodicals leave blank. The pallet and bundle
    // weights sit in fields 15 to 17 with zeros in 12 to 14, the reverse of PeriodicalFlags. DDU
    // containers count as used for every sort type except 1, where the setting decides. The serial
    // numbers come from slots 4, 5 and 3, in that order, and are filled with blanks instead of
    // zeros.
    f << (k.B(kStd + "UseCurrentResidentOrBoxHolder") ? "O" : " ") << "Y" << "N" << "N" << "N"
      << YN(k.B("List.PostalSort.UseAlternateWalkSequence")) << YN(c.marketingBundlesOnPallets) << "N" << "N" << "N"
      << "N" << "0000000" << "0000000" << "0000000" << Unsigned(k.I(kStd + "DDU.MaxBundleWeight"), "%7llu")
      << Unsigned(k.I(kStd + "Pallet.MaxWeightCalculated"), "%7llu")
      << Unsigned(k.I(kStd + "Pallet.MinWeightCalculated"), "%7llu") << "N" << "Y"
      << YN(k.B(kStd + "ClaimSaturationHighDensity")) << "N" << "N"
      << YN(sortType != 1 || k.B(kStd + "DDU.UseContainers")) << "Y" << YN(k.B("List.PostalSort.AddPiecesToWSBundles"))
      << "N" << YN(c.zipSequenceOnly) << listId_ << YN(k.B(kStd + "Sack.PrintTheWordTub"))
      << YN(k.B(kStd + "Pieces.MeetsDeflectionStandard")) << "000" << YN(k.B(kStd + "UseSmallSatBundles"))
      << YN(k.B("List.Shopper.BundleRoutes.NonLabeled.IncludeResidentialOnly"))
      << YN(k.B("List.PostalSort.NumberContainersInStatReportSeqence")) << "N" << "N" << "N" << std::string(5, ' ')
      << "N" << "N" << Pad(Trim(k.S(kStd + "IntelligentMail.MailerID")), 9) << Unsigned(NextSerialNumbers[4], "%12llu")
      << Unsigned(NextSerialNumbers[5], "%8llu") << Unsigned(NextSerialNumbers[3], "%9llu")
      << YN(k.B("List.MailXML.Standard.UseFullService")) << YN(k.B(kStd + "IntelligentMail.UseOneCodeACS"))
      << YN(k.B(kStd + "IntelligentMail.UseOneCodeDestinationConfirm"))
      << YN(k.B(kStd + "IntelligentMail.UseOneCodeOriginConfirm"))
      << YN(k.B(kStd + "IntelligentMail.UseFullServiceACS")) << YN(k.B(kStd + "IntelligentMail.UseIMbTracing"))
      << YN(k.B(kStd + "FSS.CreateFacilityContainers")) << YN(k.B(kStd + "FSS.FacilityAcceptsNonPalletized"))
      << YN(k.B(kStd + "FSS.IncludeOtherPieces")) << "Y" << YN(k.B(kStd + "FSS.MeetsPieceRequirements"))
      << YN(k.B(kStd + "InsertBlankLine")) << " " << engine_->GetTablesVersion() << YN(c.marketingSacksOnPallets) << "N"
      << SharedMailer(k, "Standard") << " 2" << "N" << YN(k.B(kStd + "AllowLessThanMin")) << "1"
      << FillCompletely(k) << "N" << YN(k.B(kStd + "Pallet.Allow1PaperDDUPallets"))
      << "000" << "N" << YN(k.B("List.Newspaper.Sampling.Smart.ReceiveAddressCorrections")) << "N" << "      0" << "N"
      << YN(k.B("List.MailXML.Standard.UseEinduction")) << "01"
      << Unsigned(k.I(kStd + "Tub.MinPapersforOverFlowTub"), "%01llu") << YN(k.B(kStd + "DDU.PrintNonContainerTags"))
      << YN(k.B("List.MailXML.Standard.UseEinduction")) << YN(k.B("List.PostalSort.PrintExtraInfoOnPallets"))
      << YN(k.B("List.PostalSort.PrintContactInfoOnPalletPlacards")) << Zeros(k.I("User.SiteID"), 10)
      << ZeroLeft(std::to_string(k.I(kStd + "Pallet.Extra8125PalletWeight")), 3) << "N" << YN(k.B(kStd + "UseSCFRule"))
      << "000" << YN(k.B("List.MailXML.Standard.MakeSacksTubs")) << "N";
    return line;
}

// Builds the 3541 record by column over 800 blanks, so a missing setting leaves its field empty
// without moving the others. The entry point is chosen by the same switch as in PeriodicalFlags,
// which keeps the city and locale key here in step with the ZIP there.
std::string TPostalSortThread::Periodical3541()
{
    const TSortKeys& k = Keys;
    const bool alternate = k.B("List.MailXML.Periodical.AlternatePOE.Use");
    const std::string poe = alternate ? "List.MailXML.Periodical.AlternatePOE." : "List.PostalSort.POE.";
    const std::string pub = "List.Publication.";
    const int formType = k.I(kPer + "FormType");
    std::string line(800, ' ');
    // Form type 2 gives S and 3 gives N; any other value gives R.
    PutAt(line, 1, formType == 2 ? "S" : formType == 3 ? "N" : "R");
    PutField(line, 3, k.S(pub + "Number"), 15);
    PutAt(line, 19, UsDate(CloseIssueCache.periodicalIssueDate.value));
    PutField(line, 46, CloseIssueCache.edition.value, 15);
    PutField(line, 68, k.S(pub + "IssueFrequency"), 10);
    PutAt(line, 79, UsDate(CloseIssueCache.periodicalMailDate.value));
    PutField(line, 90, k.S(poe + "CityState"), 35);
    PutField(line, 126, k.S(pub + "Name"), 35);
    PutField(line, 162, k.S(pub + "Publisher.Address.Line1"), 35);
    PutField(line, 198, CityStateZip(k, pub + "Publisher.Address."), 35);
    PutAt(line, 234, "37.55");
    // The same weight fills this field and the next one.
    PutAt(line, 240, Weight6(SecondWeight));
    PutAt(line, 247, Weight6(SecondWeight));
    PutField(line, 254, k.S(pub + "OwnerOrNewsAgent.Name"), 30);
    PutField(line, 285, k.S(pub + "PostageStatementContact.Name"), 30);
    PutAt(line, 316, Phone15(k.S(pub + "PostageStatementContact.Phone")));
    PutField(line, 338, k.S(pub + "MailerOrPrinter.Name"), 35);
    PutField(line, 374, k.S(pub + "MailerOrPrinter.Address.Line1"), 35);
    PutField(line, 410, CityStateZip(k, pub + "MailerOrPrinter.Address."), 35);
    PutField(line, 467, k.S(pub + "Publisher.USPSCustomerNumber"), 35);
    PutField(line, 503, k.S(pub + "Publisher.USPSCapsNumber"), 35);
    PutField(line, 539, k.S(pub + "MailerOrPrinter.Number"), 35);
    PutField(line, 575, k.S(pub + "MailerOrPrinter.PermitNumber"), 35);
    PutField(line, 632, k.S(poe + "LocaleKey"), 6);
    PutField(line, 639, k.S(kPer + "Pending.PermitNumber"), 15);
    // Removing the hyphen makes a full ZIP+4 fit the nine columns: "12345-6789" becomes
    // "123456789".
    PutField(line, 655, RemoveChars(k.S(kPer + "Pending.PermitZipPlus4"), "-"), 9);
    // The record is never longer than 800 characters, whatever the writes near its end did.
    return line.substr(0, 800);
}

// Builds the 3602 record by column over 1000 blanks. Values written with PutAt are given no width
// here, unlike those written with PutField, so take care when changing the order of writes or the
// columns next to them.
std::string TPostalSortThread::Marketing3602()
{
    const TSortKeys& k = Keys;
    const std::string poeCityState = k.B("List.MailXML.Periodical.AlternatePOE.Use")
                                         ? k.S("List.MailXML.Periodical.AlternatePOE.CityState")
                                         : k.S("List.PostalSort.POE.CityState");
    const std::string permitLocale = Trim(k.S(kStd + "PermitLocaleKey"));
    std::string line(1000, ' ');
    PutAt(line, 1, k.I(kStd + "FormType") == 2 ? "N" : "R");
    PutAt(line, 3, k.S(kStd + "PermitNumber"));
    PutAt(line, 45, poeCityState);
    PutAt(line, 81, UsDate(CloseIssueCache.marketingMailingDate.value));
    const char* parties[] = {"PermitHolder", "MailingAgent", "ListOwner"};
    for (int p = 0; p < 3; ++p)
        for (int l = 0; l < 4; ++l)
            PutAt(line, static_cast<std::size_t>(92 + p * 144 + l * 36),
                  k.S(kStd + parties[p] + ".Line" + std::to_string(l + 1)));
    PutAt(line, 524, Phone15(k.S(kStd + "PermitHolder.Phone")));
    PutAt(line, 540, Phone15(k.S(kStd + "MailingAgent.Phone")));
    PutField(line, 556, k.S(kStd + "SignedBy.Name"), 30);
    PutAt(line, 587, Phone15(k.S(kStd + "SignedBy.Phone")));
    PutField(line, 603, k.S(kStd + "PermitHolder.USPSCapsNumber"), 35);
    PutField(line, 639, k.S(kStd + "PermitHolder.USPSCustomerNumber"), 10);
    PutField(line, 650, k.S(kStd + "MailingAgent.USPSCustomerNumber"), 10);
    PutField(line, 661, k.S(kStd + "ListOwner.USPSCustomerNumber"), 10);
    // The permit's own locale key wins; a blank one falls back to the regular entry point's key.
    PutField(line, 672, permitLocale.empty() ? k.S("List.PostalSort.POE.LocaleKey") : permitLocale, 6);
    const int method = CloseIssueCache.moveUpdateMethod;
    // Seven Y/N columns, 679 to 691 in steps of two, of which at most one is Y. Method 3 puts Y in
    // column 683; a method outside 1 to 7 leaves all seven at N.
    for (int m = 1; m <= 7; ++m) PutAt(line, static_cast<std::size_t>(677 + 2 * m), YN(method == m));
    PutAt(line, 693, "N");
    PutAt(line, 695, "N");
    PutAt(line, 697, "N");
    PutAt(line, 699, std::string(25, ' '));
    PutAt(line, 725, std::string(25, ' '));
    PutField(line, 751, k.S(kStd + "PublicationTitle"), 35);
    PutAt(line, 787, YN(k.B(kStd + "Marriagediscount")));
    return line.substr(0, 1000);
}

// Writes the two header sections and then hands over to WriteSortInput for the rest. The order is
// fixed: the mirror is emptied before the first Option, and listId_ is set before PeriodicalFlags
// reads it.
bool TPostalSortThread::WritePeriodicalSortInput(bool newspaperRun)
{
    mirror_.clear();
    listId_ = Zeros(Keys.I("List.ID"), 10);
    Progress("Put out the Sort Flags");
    Option("[Sorting Flags]");
    Option(PeriodicalFlags());
    Progress("Put out 3541 information");
    Option("[3541 Postage Statement Information]");
    Option(Periodical3541());
    // This is shared state outside the object, so it has to be set before WriteSortInput starts,
    // and the latest run's value stays in place afterwards.
    closeissue::ReportSortNewspaperRun = newspaperRun;
    // Only the first character of the option number is passed on, so the setting has to be a
    // single digit: 2 gives '2', but 12 would give '1'.
    const bool result = WriteSortInput(std::to_string(Keys.I(kPer + "AddressSelectOption"))[0],
                                       Keys.I("List.Newspaper.Type") == 1 && Keys.B("List.Newspaper.Sampling.NonLabeled.Enabled"),
                                       true, Keys.B(kPer + "UseSkipContainerTagTable"), true, newspaperRun);
    // The result is held back until here so that the mirror is saved after a false result as well.
    // Clearing it afterwards keeps this run's text out of the next one.
    SaveMirror("sortfile_per.txt", TestBedPeriodicalFile);
    mirror_.clear();
    return result;
}

// Follows the same steps as WritePeriodicalSortInput with the 3602 record, and also passes
// newspaperRun to the flags, which need it for the CASS date.
bool TPostalSortThread::WriteMarketingSortInput(bool newspaperRun)
{
    mirror_.clear();
    listId_ = Zeros(Keys.I("List.ID"), 10);
    Progress("Put out the Sort Flags");
    Option("[Sorting Flags]");
    Option(MarketingFlags(newspaperRun));
    Progress("Put out 3602 information");
    Option("[3602 Postage Statement Information]");
    Option(Marketing3602());
    // Sampling applies here to newspapers of type 2, while the periodicals writer tests for type
    // 1. A shopper that uses the bundle route table turns it on as well, whatever the newspaper
    // settings are.
    const bool sampling = (Keys.I("List.Newspaper.Type") == 2 && Keys.B("List.Newspaper.Sampling.NonLabeled.Enabled")) ||
                          (Keys.B("List.Shopper.Enabled") && Keys.B(kStd + "UseBundleRouteTable"));
    closeissue::ReportSortNewspaperRun = newspaperRun;
    // The third argument is false here and true in the periodicals writer.
    const bool result = WriteSortInput(std::to_string(Keys.I(kStd + "AddressSelectOption"))[0], sampling, false,
                                       Keys.B(kStd + "UseSkipContainerTagTable"), true, newspaperRun);
    SaveMirror("sortfile_std.txt", TestBedStandardFile);
    mirror_.clear();
    return result;
}
