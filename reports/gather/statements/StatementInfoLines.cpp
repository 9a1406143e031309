/*
 * Rebuilds two fixed-column information lines of a postage statement, one for Periodicals and one
 * for Marketing Mail, from the list's configuration. Each builder describes its line as a sequence
 * of column ranges, and each range is filled from configuration, copied from the stored line or
 * left blank. Join then writes the ranges from left to right, so the sequence has to be in
 * ascending column order. Column numbers count from 1 and include both ends, and they turn into
 * string offsets only in Join, Rest and Columns.
 */
#include "reports/gather/statements/StatementInfoLines.h"

#include "reports/gather/run/GatherSettings.h"

#include "foundation/text/VxStrUtil.h"
#include "reports/gather/prompts/WeightTexts.h"

#include <vector>

namespace {

// One piece of a rebuilt line: its columns and either a configuration
// text (filled) or the stored columns (Stored).
struct TPiece {
    std::size_t From, To;
    std::string Text;
    bool Stored = false;
};

// The four makers differ only in where the text comes from. Stored leaves Text empty and sets the
// flag, so that Join reads the old line; Blanks has an empty text without the flag, which PadCut
// widens to blanks.
TPiece Stored(std::size_t from, std::size_t to) { return {from, to, "", true}; }
TPiece Text(std::size_t from, std::size_t to, const std::string& text) { return {from, to, text}; }
TPiece Key(std::size_t from, std::size_t to, const std::string& key) { return {from, to, ConfigText(key)}; }
TPiece Blanks(std::size_t from, std::size_t to) { return {from, to, ""}; }

std::string Phone(const std::string& key)
{
    const std::string phone = ConfigText(key);
    // A blank setting is returned as an empty text and never reaches the formatter, so the phone
    // columns stay blank.
    return IsWhitespace(phone) ? std::string() : FormatPhoneNumber(phone, true);
}

std::string CityStateZip(const std::string& prefix)
{
    // The two separating blanks are written even when parts are empty, so a wholly empty address
    // gives two blanks, which look no different in a padded field.
    return ConfigText(prefix + "City") + " " + ConfigText(prefix + "State") + " " + ConfigText(prefix + "ZIP");
}

// The pieces joined by single blanks, each from its first column on.
std::string Join(const std::string& stored, const std::vector<TPiece>& pieces)
{
    std::string line;
    for (const TPiece& piece : pieces) {
        // The resize writes the gap up to the next field: after columns 1-8 a piece from 9 adds
        // nothing, while after 9-23 a piece from 25 adds one blank. A piece that started before
        // the end of the line so far would cut off what is already written, hence the ascending
        // order.
        line.resize(piece.From - 1, ' ');
        const std::size_t width = piece.To - piece.From + 1;
        // Both branches give exactly the width of the piece, so a long configuration text is cut
        // and cannot push later fields out of their columns.
        line += piece.Stored ? Columns(stored, piece.From, piece.To) : PadCut(piece.Text, width);
    }
    return line;
}

std::string Rest(const std::string& stored, std::size_t from)
{
    // The test is needed because substr throws when the start lies beyond the end of the text.
    return from - 1 < stored.size() ? stored.substr(from - 1) : std::string();
}

}  // namespace

std::string Columns(const std::string& line, std::size_t from, std::size_t to)
{
    // A line that ends inside the range gives its remaining characters and PadCut adds the blanks;
    // a line that ends before it gives blanks alone.
    return PadCut(from - 1 < line.size() ? line.substr(from - 1, to - from + 1) : std::string(), to - from + 1);
}

std::string RebuildPeriodicalInfoLine(const std::string& stored)
{
    const std::string pub = "List.Publication.";
    const bool alternate = ConfigFlag("List.MailXML.Periodical.AlternatePOE.Use");
    // The prefix serves two fields, the city and state in 96-130 and the locale key in 645-650, so
    // both come from the same office.
    const std::string office = alternate ? "List.MailXML.Periodical.AlternatePOE." : "List.PostalSort.POE.";
    // Everything from column 652 on is carried over at its own length. With a stored line of 660
    // characters the last piece is 652-660; with nothing there it is 652-651, whose width works
    // out as 0.
    return Join(stored, {Stored(1, 8), Key(9, 23, pub + "Number"), Stored(25, 34), Blanks(36, 50),
                         Key(52, 66, pub + "Edition"), Blanks(68, 72), Key(74, 83, pub + "IssueFrequency"),
                         Stored(85, 94), Key(96, 130, office + "CityState"), Key(132, 166, pub + "Name"),
                         Key(168, 202, pub + "Publisher.Address.Line1"),
                         Text(204, 238, CityStateZip(pub + "Publisher.Address.")), Stored(240, 244), Stored(246, 251),
                         Stored(253, 258), Key(260, 289, pub + "OwnerOrNewsAgent.Name"),
                         Key(291, 320, pub + "PostageStatementContact.Name"),
                         Text(322, 336, Phone(pub + "PostageStatementContact.Phone")), Stored(338, 338),
                         Key(340, 374, pub + "MailerOrPrinter.Name"),
                         Key(376, 410, pub + "MailerOrPrinter.Address.Line1"),
                         Text(412, 446, CityStateZip(pub + "MailerOrPrinter.Address.")), Blanks(448, 467),
                         Key(469, 503, pub + "Publisher.USPSCustomerNumber"),
                         Key(505, 539, pub + "Publisher.USPSCapsNumber"), Key(541, 575, pub + "MailerOrPrinter.Number"),
                         Key(577, 611, pub + "MailerOrPrinter.PermitNumber"), Blanks(613, 632), Stored(634, 643),
                         Key(645, 650, office + "LocaleKey"), Text(652, 651 + Rest(stored, 652).size(), Rest(stored, 652))});
}

std::string RebuildMarketingInfoLine(const std::string& stored)
{
    // The local name std does not disturb std::vector or std::to_string below, because a name
    // before :: is looked up only among namespaces, types and templates.
    const std::string std = "List.PostalSort.Standard.";
    std::vector<TPiece> pieces {Stored(1, 8), Key(9, 23, std + "PermitNumber"), Blanks(25, 49),
                                Key(51, 85, "List.PostalSort.POE.CityState"), Stored(87, 96)};
    // Twelve fields of 35 columns follow, each with a blank after it: the first is 98-132, the
    // last 494-528. The column then stands at 98 + 12 * 36 = 530, where the tail begins, so a
    // change in the number of lines or parties moves this block against the tail.
    std::size_t column = 98;
    for (const char* party : {"PermitHolder", "MailingAgent", "ListOwner"})
        for (int n = 1; n <= 4; ++n, column += 36)
            pieces.push_back(Key(column, column + 34, std + party + ".Line" + std::to_string(n)));
    const std::vector<TPiece> tail {Text(530, 544, Phone(std + "PermitHolder.Phone")),
                                    Text(546, 560, Phone(std + "MailingAgent.Phone")),
                                    Key(562, 591, std + "SignedBy.Name"),
                                    Text(593, 607, Phone(std + "SignedBy.Phone")),
                                    Stored(609, 618),
                                    Key(620, 654, std + "PermitHolder.USPSCapsNumber"),
                                    Key(656, 665, std + "PermitHolder.USPSCustomerNumber"),
                                    Key(667, 676, std + "MailingAgent.USPSCustomerNumber"),
                                    Key(678, 687, std + "ListOwner.USPSCustomerNumber"),
                                    Key(689, 694, "List.PostalSort.POE.LocaleKey")};
    pieces.insert(pieces.end(), tail.begin(), tail.end());
    static const char* const kMoveUpdate[] = {"Y N N N N N N N N N",   "N Y N N N N N N N N ", "N N Y N N N N N N N ",
                                              "N N N Y N N N N N N ",  "N N N N Y N N N N N ", "N N N N N Y N N N N ",
                                              "N N N N N N Y N N N "};
    const int method = ConfigInt(std + "MoveUpdateMethod");
    // The method counts from 1. A value outside 1 to 7 gives no flags, and the closing text is
    // then 54 blanks.
    const std::string flags = method >= 1 && method <= 7 ? kMoveUpdate[method - 1] : "";
    const std::string closing = flags + " " + std::string(25, ' ') + " " + std::string(25, ' ') + "  ";
    // The range is computed from the text itself, so Join neither pads nor cuts it.
    pieces.push_back(Text(696, 695 + closing.size(), closing));
    return Join(stored, pieces);
}
