// A list held to one program (see TListHold.h).
#include "session/list/TListHold.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/os/Files.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kContextName = "VX_LIST_HOLD";
// The engine keeps 255 bytes of a session context value.
constexpr std::size_t kContextLimit = 255;

// "work<TAB>user<TAB>machine<TAB>yyyy-mm-ddThh:nn:ss": the holder as both
// the context value and the note keep it.
std::string HolderText(const TListHolder& h)
{
    auto field = [](const std::string& text) {
        std::string clean = text;
        for (char& c : clean)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        return clean.substr(0, 60);
    };
    const std::string text = field(h.work) + "\t" + field(h.user) + "\t" + field(h.machine) + "\t" + DateTimeToISO(h.since);
    return text.substr(0, kContextLimit);
}

std::optional<TListHolder> HolderOfText(const std::string& text)
{
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\t') fields.emplace_back();
        else fields.back() += c;
    }
    if (fields[0].empty()) return std::nullopt;
    TListHolder h;
    h.work = fields[0];
    if (fields.size() > 1) h.user = fields[1];
    if (fields.size() > 2) h.machine = fields[2];
    if (fields.size() > 3) {
        try {
            h.since = ISOToDateTime(fields[3]);
        } catch (const std::exception&) {
            h.since = 0;
        }
    }
    return h;
}

// The note of a local list: beside the file, named after it. A list on a
// server has none (its file is the server's).
std::string NotePath(const std::string& file)
{
    if (file.empty() || TVxFBDatabase::IsRemoteName(file)) return {};
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(file, ec);
    return (ec ? std::filesystem::path(file) : full).string() + ".hold";
}

// The attachment of each hold this program has taken, by the list it was
// taken for: that list's own openings pass it by.
class THoldsOfThisProgram {
public:
    void Add(const TVxFBDatabase* holder, std::int64_t attachment)
    {
        std::lock_guard<std::mutex> guard(lock_);
        attachments_[holder] = attachment;
    }
    void Remove(const TVxFBDatabase* holder)
    {
        std::lock_guard<std::mutex> guard(lock_);
        attachments_.erase(holder);
    }
    // The attachment of the hold taken for `holder`; -1 when none is.
    std::int64_t Of(const TVxFBDatabase* holder)
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = attachments_.find(holder);
        return found == attachments_.end() ? -1 : found->second;
    }

private:
    std::mutex lock_;
    std::map<const TVxFBDatabase*, std::int64_t> attachments_;
};

THoldsOfThisProgram& HoldsOfThisProgram()
{
    static THoldsOfThisProgram holds;
    return holds;
}

std::int64_t CurrentAttachment(TVxFBDatabase& db)
{
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL("select current_connection from RDB$DATABASE");
    q.ExecQuery();
    const std::int64_t id = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    return id;
}

}  // namespace

std::string HeldListMessage(const TListHolder& holder)
{
    std::string who;
    if (!holder.user.empty()) who += " by " + holder.user;
    if (!holder.machine.empty()) who += " on " + holder.machine;
    if (holder.since > 0) who += " at " + FormatDateTimeUS("mm/dd/yyyy hh:nn", holder.since);
    return holder.work + " is under way on this list (started" + (who.empty() ? std::string(" earlier") : who) +
           "). It holds the list to itself until it has finished, so the list cannot be opened now.\r\n\n"
           "Please try again when " + holder.work + " has finished.";
}

std::optional<TListHolder> HeldListHolder(TVxFBDatabase& db)
{
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    // Another attachment's context: one that has ended is no longer there.
    q.SetSQL("select first 1 v.MON$VARIABLE_VALUE from MON$CONTEXT_VARIABLES v "
             "where v.MON$VARIABLE_NAME = :NAME and v.MON$ATTACHMENT_ID <> current_connection "
             "and v.MON$ATTACHMENT_ID <> :OWN_HOLD and v.MON$VARIABLE_VALUE <> ''");
    q.ParamByName("NAME").SetAsString(kContextName);
    q.ParamByName("OWN_HOLD").SetAsInt64(HoldsOfThisProgram().Of(&db));
    q.ExecQuery();
    const std::string text = q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    q.Close();
    tr.Commit();
    return HolderOfText(text);
}

std::optional<TListHolder> HeldLocalListHolder(const std::string& file)
{
    const std::string note = NotePath(file);
    if (note.empty()) return std::nullopt;
    const std::optional<std::string> text = vxos::HeldNoteText(note);
    return text ? HolderOfText(*text) : std::nullopt;
}

TListHold::TListHold(TVxFBDatabase& db, TListHolder holder)
    : holder_(db), own_(std::make_unique<TVxFBDatabase>()), notePath_(NotePath(db.DatabaseName))
{
    own_->DatabaseName = db.DatabaseName;
    own_->Login = db.Login;
    own_->CharSet = db.CharSet;
    own_->SQLDialect = db.SQLDialect;
    own_->Connect();
    const std::string text = HolderText(holder);
    own_->SetSessionContext(kContextName, text);
    HoldsOfThisProgram().Add(&holder_, CurrentAttachment(*own_));
    if (!notePath_.empty()) noteFd_ = vxos::HoldNote(notePath_, text);
    withoutNote_ = !notePath_.empty() && noteFd_ < 0;
}

TListHold::~TListHold()
{
    try {
        Release();
    } catch (...) {
        // The attachment is gone with its context: nothing is held any more.
    }
}

void TListHold::Release()
{
    vxos::ReleaseNote(noteFd_, notePath_);
    noteFd_ = -1;
    if (!own_) return;
    HoldsOfThisProgram().Remove(&holder_);
    const std::unique_ptr<TVxFBDatabase> own = std::move(own_);
    own->Disconnect();
}
