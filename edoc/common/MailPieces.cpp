// The mail pieces of a Full-Service mailing: every addressed piece with its
// Intelligent Mail barcode, grouped by container and bundle, in one or more
// MailPieceCreateRequest messages that never split a bundle.
#include "edoc/common/CommonSteps.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxStrUtil.h"

#include <cstdio>

namespace edoc {

namespace {

// Turns the dialog's label lines into requests in one pass. Run first marks where further messages
// begin, then sends the lines under block groups, each lasting while container and bundle stay the
// same. The marks are written into the label lines themselves, so the record counts in the headers
// and the change of message in the loop both follow column 14. A true result from SubmitRequest
// means failure; it ends the loop and leaves the remaining lines unsent.
class TMailPieces {
public:
    TMailPieces(TpdgMXEP& dialog, TEDocClass kind) : d_(dialog), kind_(kind), labels_(dialog.LabelLines) {}

    void Run()
    {
        d_.LogBanner(std::string(kind_ == TEDocClass::Periodicals ? "Periodical" : "Marketing") +
                     " Mail Mail Piece Create Request");
        d_.ShowProgress(static_cast<int>(labels_.size()));
        MarkMessageBreaks();
        SendHeader(RecordsFrom(0));
        for (std::size_t v = 0; v < labels_.size(); ++v) {
            d_.StepProgress();
            const std::string& line = labels_[v];
            if (ColChar(line, 14) == 'x') {
                d_.MailPieceFailed = d_.SubmitRequest();
                if (d_.MailPieceFailed) break;
                ++serial_;
                // The current line carries the mark itself, so RecordsFrom(v) would give 0; the
                // count starts one line later and adds this line back.
                SendHeader(RecordsFrom(v + 1) + 1);
                group_ = -1;
                lastContainer_ = lastBundle_ = "\x01";
            }
            // A change only closes the group. The next piece actually sent opens the new one, so a
            // bundle of nothing but skipped lines adds no empty block group and uses up no group
            // number.
            if (Cols(line, 346, 6) != lastContainer_ || Bundle(line) != lastBundle_) {
                lastContainer_ = Cols(line, 346, 6);
                lastBundle_ = Bundle(line);
                groupOpen_ = false;
            }
            if (SendsNoPiece(line)) continue;
            if (!groupOpen_) OpenBlockGroup(line);
            SendPiece(line, v);
        }
        d_.EndProgress();
        if (!d_.MailPieceFailed) d_.MailPieceFailed = d_.SubmitRequest();
    }

private:
    // Foreign and bad pieces are counted in the messages but not sent.
    bool SendsNoPiece(const std::string& line) const
    {
        if (kind_ == TEDocClass::Periodicals) return Cols(line, 89, 3) == "FRN";
        return Cols(line, 22, 3) == "FRN" || Cols(line, 22, 3) == "BAD";
    }

    // Both the grouping in Run and the message breaks compare this key; if they used different
    // columns, a break could fall inside a bundle.
    std::string Bundle(const std::string& line) const
    {
        return d_.UseAltContainerNumber ? Cols(line, 401, 6) : Cols(line, 15, 6);
    }

    // Marks the first piece of every further message with 'x' in column 14.
    void MarkMessageBreaks()
    {
        const std::size_t size = static_cast<std::size_t>(std::max(d_.MailPieceSplit, 0)) * 1000;
        messages_ = 1;
        // With MailPieceSplit 5, size is 5000: 6000 lines still go out as one message, 6001 are
        // split.
        if (size + 1000 >= labels_.size()) return;
        std::size_t i = size;
        // Each round runs from line i to the end of its bundle and marks the line after it. With
        // size 5000 and a bundle on indexes 4990 to 5009, index 5010 is marked and the next round
        // starts at 10010. A bundle that reaches the end of the list gets no mark, so no empty
        // message is announced.
        while (i < labels_.size()) {
            const std::string bundle = Bundle(labels_[i]);
            while (i < labels_.size() && Bundle(labels_[i]) == bundle) ++i;
            if (i < labels_.size()) {
                SetCols(labels_[i], 14, "x");
                ++messages_;
            }
            i += size;
        }
    }

    // Lines from `from` up to the next mark or the end.
    std::size_t RecordsFrom(std::size_t from) const
    {
        std::size_t end = from;
        while (end < labels_.size() && ColChar(labels_[end], 14) != 'x') ++end;
        return end - from;
    }

    void SendHeader(std::size_t records)
    {
        d_.StartRequest("MailPieceCreateRequest");
        d_.Send("set customergroupid = " + d_.CustomerGroupID);
        d_.Send("set MailingGroupid = " + d_.MailingGroupID);
        // A single message carries none of the numbering fields.
        if (messages_ <= 1) return;
        d_.Send("set MessageGroupID = " + d_.CustomerGroupID + "1");
        d_.Send("set TotalMessageCount = " + std::to_string(messages_));
        d_.Send("set MessageSerialNumber = " + std::to_string(serial_));
        d_.Send("set TransmittedRecordCount = " + std::to_string(records));
        d_.Send("set TotalRecordsAcrossMessages = " + std::to_string(labels_.size() - 1));
        d_.Send(serial_ == messages_ ? "set LastMessage = Yes" : "set LastMessage = No");
    }

    void OpenBlockGroup(const std::string& line)
    {
        groupOpen_ = true;
        // SendPiece increments before use, so the first piece of each group is block 0.
        block_ = -1;
        const std::string g = std::to_string(++group_);
        d_.Send("context /request/mailPieceBlockGroup");
        d_.Send("Add " + g);
        d_.Send("Context " + g);
        d_.Send("set containerID = " + ColsTrim(line, 346, 6));
        d_.Send("set ContainerDetailID = " + StripLeadingZeros(Trim(Bundle(line))));
        d_.Send("set BundleID = " + ColsTrim(line, 401, 6));
    }

    void SendPiece(const std::string& line, std::size_t v)
    {
        const std::string g = std::to_string(group_), b = std::to_string(++block_);
        // Column 408 must be Y, and a CAR-RT line with N in column 8 also needs ForceFullService.
        // Level B is therefore left to lines of other rates: Y in 408 and N in 8 without the force
        // flag gives B, while the same marks on a CAR-RT line give O.
        const bool fullService = ColChar(line, 408) == 'Y' &&
                                 (Cols(line, 22, 6) != "CAR-RT" || ColChar(line, 8) != 'N' || d_.ForceFullService);
        d_.Send("context /request/mailPieceBlockGroup/" + g);
        d_.Send("context mailPieceBlock");
        d_.Send("Add " + b);
        d_.Send("Context " + b);
        if (fullService)
            d_.Send(ColChar(line, 8) != 'N' || d_.ForceFullService ? "set ServiceLevelIndicator = F"
                                                                    : "set ServiceLevelIndicator = B");
        else
            d_.Send("set ServiceLevelIndicator = O");
        char id[24];
        // The index runs over the whole list and does not restart with a message, so IDs stay
        // unique across messages; index 42 becomes 000042. Skipped lines leave gaps.
        std::snprintf(id, sizeof id, "%06zu", v);
        d_.Send(std::string("set PieceID = ") + id);
        const std::string piece = "/request/mailPieceBlockGroup/" + g + "/mailPieceBlock/" + b;
        // A piece below Full-Service still sends its barcode when columns 314-315 are filled.
        if (fullService || !IsWhitespace(Cols(line, 314, 2))) {
            d_.Send(kind_ == TEDocClass::Periodicals ? "context " + piece + "/imb" : std::string("context imb"));
            d_.Send("set ServiceTypeCode = " + ColsTrim(line, 316, 3));
            d_.Send("set BarcodeID = " + ColsTrim(line, 314, 2));
            d_.Send("set DeliveryPointZIP = " + ColsTrim(line, 334, 11));
            // Mailer ID and serial number share 15 digits, so the shorter ID takes nine serial
            // digits from column 325 and the longer one only the last six, from column 328.
            if (!d_.MailerID6.empty()) {
                d_.Send("set MailerID6 = " + d_.MailerID6);
                d_.Send("set SerialNumber9 = " + ColsTrim(line, 325, 9));
            } else {
                d_.Send("set MailerID9 = " + d_.MailerID9);
                d_.Send("set SerialNumber6 = " + ColsTrim(line, 328, 6));
            }
        }
        if (d_.MailOwnerDiffers()) {
            d_.Send("context " + piece + "/MailOwner");
            // Only Marketing Mail names the owner's CRID, and only if it is filled; otherwise the
            // mailer's own CRID is sent.
            const bool owner = kind_ == TEDocClass::Marketing && !Trim(d_.OwnerCRID).empty();
            d_.Send("set CRID = " + (owner ? d_.OwnerCRID : d_.CRID));
            d_.Send("context " + piece + "/MailOwner/PermitPublicationData");
            if (kind_ == TEDocClass::Marketing)
                d_.SendPermitFields();
            else
                d_.SendPermitBlock();
        }
    }

    TpdgMXEP& d_;
    TEDocClass kind_;
    TEDocLines& labels_;
    std::size_t messages_ = 1, serial_ = 1;
    int group_ = -1, block_ = -1;
    bool groupOpen_ = false;
    // A control character matches no real container or bundle, so the first line counts as a
    // change.
    std::string lastContainer_ = "\x01", lastBundle_ = "\x01";
};

}  // namespace

void SendMailPieces(TpdgMXEP& d, TEDocClass kind)
{
    // Run skips its final submit while this flag is true, so a value left from an earlier run has
    // to be cleared first.
    d.MailPieceFailed = false;
    TMailPieces(d, kind).Run();
}

}  // namespace edoc
