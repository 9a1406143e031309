// The message file conversion: the renewal, new-subscriber and gift notice
// texts of qpmssg<code>.dat (six messages of ten lines per kind) into
// TBL_MSG, and the renewal notice values the subscription schedule takes
// from the renewal messages.
#include "import/driver/TQP2Import.h"

#include "foundation/text/VxStrUtil.h"
#include "import/converters/DataFileRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/seams/VxStatusProgress.h"

#include <filesystem>
#include <vector>

namespace {

// The 180 lines are 3 kinds of 6 messages of 10 lines. The first 60 are the renewal messages, so
// these counts have to change together.
constexpr int kLines = 180;
constexpr int kLinesPerMessage = 10;
constexpr int kMessagesPerKind = 6;
constexpr int kRenewalLines = 60;
constexpr std::size_t kLineSize = 97;
constexpr std::size_t kLineMax = 96;

const char* const kTooManyWarnings[] = {
    "Renewal Messages have more then 3 messages - we now limit to 3 messages",
    "New Messages have more then 3 messages - we now limit to 3 messages",
    "Gift Messages have more then 3 messages - we now limit to 3 messages",
};

std::string MessageLine(const TQP2Record& record, int n)
{
    return ReadShortString(record, static_cast<std::size_t>(n - 1) * kLineSize, kLineMax);
}

// One message's row: updated when the list holds its kind and number, else added.
void SaveMessage(TImportDataSet& ds, int kind, int number, const std::string& text)
{
    // Message numbers restart at 1 for each kind, so the lookup needs both columns.
    const TVxFBValue key = ds.FindKey({{"MSG_TYPE_ID", TVxFBValue::FromInt(kind)},
                                       {"MSG_NO", TVxFBValue::FromInt(number)}});
    if (key.IsNull()) {
        ds.Append();
        ds.SetInteger("MSG_TYPE_ID", kind);
        ds.SetInteger("MSG_NO", number);
    } else {
        ds.EditKey(key);
    }
    ds.SetString("MSG", text);
    ds.Post();
}

}  // namespace

void TQP2Import::ConvertMessages()
{
    ImportStatusDialog->AddProgress("Doing Message File");
    const std::string fileName = qp2::FileName(State.ImportDataFolder, "mssg", State.ImportListCode);
    // Without a message file the method ends before the closing object exists, and the renewal
    // notice values in State stay as they were.
    if (!std::filesystem::exists(fileName)) return;
    const TQP2Record record = TQP2RecordFile::ReadFirstRecord(fileName, qp2::kMessageSize);

    // However the loop ends, the count line and the renewal notice values follow.
    struct TClosing {
        TQP2Import& import;
        const TQP2Record& record;
        ~TClosing()
        {
            import.ConversionLog.WriteLine("Message records: 180");
            std::vector<std::string> renewal;
            // The renewal lines are read again from the record, not taken from the loop, so the
            // notice values are complete even when the loop was cancelled early.
            for (int n = 1; n <= kRenewalLines; ++n) renewal.push_back(MessageLine(record, n));
            const TRenewalNotice notice = RenewalNoticeOf(renewal);
            import.State.RenewalNoticeCount = notice.count;
            import.State.ExpirationNoticeSwitch = notice.expirationNotice;
        }
    } closing {*this, record};

    TImportDataSet& ds = dmImport().DataSet("idsMssg");
    int kind = 1, number = 0;
    bool warned[3] = {};
    std::string text;
    for (int n = 1; n <= kLines; ++n) {
        // A cancel drops the message still being gathered and skips the commit at the end.
        if (CancelRequested()) return;
        CountLine("Message File count: ", n);
        const std::string line = MessageLine(record, n);
        if ((n - 1) % kLinesPerMessage != 0) {
            text += "\r\n" + line;
            continue;
        }
        if (n > 1) SaveMessage(ds, kind, number, text);
        if (++number > kMessagesPerKind) {
            number = 1;
            ++kind;
        }
        text = line;
        // Only the first line of messages 4 to 6 is tested, and each kind warns once at most. The
        // warning just logs: these messages are saved like the others.
        if (number > 3 && !Trim(line).empty() && !warned[kind - 1]) {
            warned[kind - 1] = true;
            ConversionLog.WriteLine(kTooManyWarnings[kind - 1]);
        }
    }
    SaveMessage(ds, kind, number, text);
    if (dmImport().ibtImport.InTransaction()) dmImport().ibtImport.CommitRetaining();
}
