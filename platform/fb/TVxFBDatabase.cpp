// Attachment, creation and detachment of a Firebird database.
#include "platform/fb/TVxFBDatabase.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBEngineCall.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>

#include <sys/stat.h>

namespace {

void AddDpbText(std::string& dpb, char tag, const std::string& value)
{
    if (value.size() > 255) throw EVxException("Connection parameter too long");
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
}

void AddDpbInt(std::string& dpb, char tag, int value)
{
    dpb += tag;
    dpb += static_cast<char>(4);
    for (int i = 0; i < 4; ++i) dpb += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool IsPlainIdentifier(const std::string& name)
{
    if (name.empty() || name.size() > 63 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    });
}

}  // namespace

TVxFBDatabase::TVxFBDatabase() = default;

void TVxFBDatabase::CheckOwner() const
{
    const std::thread::id owner = owner_.load();
    if (owner != std::thread::id() && owner != std::this_thread::get_id())
        throw EVxConnectionOwner("The database connection " + DatabaseName +
                                 " belongs to another thread until it is handed back.");
}

TVxFBDatabase::~TVxFBDatabase()
{
    try {
        Disconnect();
    } catch (...) {
        // A failing detach at destruction has nobody left to report to.
    }
    for (TVxFBQuery* q : queries_) q->DatabaseGone();
    for (TVxFBTransaction* tr : transactions_) tr->DatabaseGone();
}

bool TVxFBDatabase::IsRemoteName(const std::string& name)
{
    // Only a host name (or host/port) before the first colon names a server:
    // a path, a drive letter or a file name with blanks is a local file,
    // whatever colons follow ("/lists/Issue 3: March.zcl").
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    std::string host = name.substr(0, colon);
    if (const std::size_t slash = host.find('/'); slash != std::string::npos) {
        const std::string port = host.substr(slash + 1);
        if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return false;
        host.resize(slash);
    }
    if (host.empty() || host[0] == '.') return false;
    for (char ch : host)
        if (ch == '\\' || std::isspace(static_cast<unsigned char>(ch))) return false;
    if (name.find('/') < colon) return true;  // "host/port:path"
    // A relative path whose first folder (or file) holds the colon and is
    // here ("Week:27/News.zcl") is a local file.
    struct stat info {};
    return ::stat(name.substr(0, name.find('/')).c_str(), &info) != 0;
}

std::string TVxFBDatabase::BuildDpb(bool create, int pageSize) const
{
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    const bool remote = IsRemoteName(DatabaseName);
    AddDpbText(dpb, isc_dpb_user_name, Login.UserName);
    if (remote && !Login.Password.empty()) AddDpbText(dpb, isc_dpb_password, Login.Password);
    AddDpbText(dpb, isc_dpb_lc_ctype, CharSet);
    AddDpbInt(dpb, isc_dpb_sql_dialect, SQLDialect);
    // A local name always opens the file in this process, even when a
    // server runs on the machine; a remote name always goes to the server.
    AddDpbText(dpb, isc_dpb_config, remote ? "Providers=Remote" : "Providers=Engine12");
    if (ForcedWrites) AddDpbInt(dpb, isc_dpb_force_write, *ForcedWrites ? 1 : 0);
    if (PageBuffers > 0) AddDpbInt(dpb, isc_dpb_num_buffers, PageBuffers);
    if (create) {
        AddDpbInt(dpb, isc_dpb_page_size, pageSize);
        AddDpbInt(dpb, isc_dpb_set_db_sql_dialect, SQLDialect);
        AddDpbText(dpb, isc_dpb_set_db_charset, CharSet);
    }
    return dpb;
}

void TVxFBDatabase::Connect()
{
    if (Connected()) return;
    if (DatabaseName.empty()) throw EVxException("Database name is empty");
    const std::string dpb = BuildDpb(false, 0);
    ISC_STATUS_ARRAY status;
    localName_ = std::make_unique<TVxFBLocalName>(DatabaseName);
    VxFBAttachCall([&] {
        return isc_attach_database(status, 0, localName_->Name().c_str(), &handle_, static_cast<short>(dpb.size()),
                                   dpb.data());
    });
    if (status[0] == 1 && status[1]) {
        handle_ = 0;
        localName_.reset();
    }
    VxFBCheckStatus(status);
}

void TVxFBDatabase::CreateDatabase(int pageSize)
{
    if (Connected()) throw EVxException("Database already connected");
    if (DatabaseName.empty()) throw EVxException("Database name is empty");
    const std::string dpb = BuildDpb(true, pageSize);
    ISC_STATUS_ARRAY status;
    VxFBAttachCall([&] {
        return isc_create_database(status, 0, DatabaseName.c_str(), &handle_, static_cast<short>(dpb.size()),
                                   dpb.data(), 0);
    });
    if (status[0] == 1 && status[1]) handle_ = 0;
    VxFBCheckStatus(status);
}

void TVxFBDatabase::EndStatementsAndTransactions()
{
    for (TVxFBQuery* q : std::vector<TVxFBQuery*>(queries_)) q->Unprepare();
    for (TVxFBTransaction* tr : std::vector<TVxFBTransaction*>(transactions_)) {
        if (tr->InTransaction()) tr->Rollback();
    }
}

void TVxFBDatabase::Disconnect()
{
    if (!Connected()) return;
    // A worker writing through a handed connection keeps it until it is
    // handed back: no other thread ends its transactions or its attachment.
    CheckOwner();
    EndStatementsAndTransactions();
    ISC_STATUS_ARRAY status;
    VxFBEngineCall(isc_detach_database(status, &handle_));
    handle_ = 0;
    localName_.reset();
    VxFBCheckStatus(status);
}

void TVxFBDatabase::DropDatabase()
{
    if (!Connected()) throw EVxException("Database not connected");
    CheckOwner();
    EndStatementsAndTransactions();
    ISC_STATUS_ARRAY status;
    VxFBEngineCall(isc_drop_database(status, &handle_));
    if (status[0] == 1 && status[1]) VxFBCheckStatus(status);
    handle_ = 0;
    localName_.reset();
}

std::int64_t TVxFBDatabase::Gen_Id(const std::string& generatorName, std::int64_t step)
{
    CheckOwner();
    // Identifiers cannot be bound; only a plain name is accepted (and quoted
    // where the dialect allows), so the text can never change the statement.
    std::string name = generatorName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (!IsPlainIdentifier(name)) throw EVxException("Invalid generator name: " + generatorName);
    TVxFBTransaction tr(*this, TVxFBTransaction::Mode::ReadWrite);
    TVxFBQuery q(*this, tr);
    const std::string quoted = SQLDialect >= 3 ? "\"" + name + "\"" : name;
    q.SetSQL("SELECT GEN_ID(" + quoted + ", CAST(:STEP AS INTEGER)) FROM RDB$DATABASE");
    q.ParamByName("STEP").SetAsInt64(step);
    q.ExecQuery();
    const std::int64_t value = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    return value;
}

void TVxFBDatabase::SetSessionContext(const std::string& name, const std::string& value)
{
    CheckOwner();
    TVxFBTransaction tr(*this, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(*this, tr);
    q.SetSQL("SELECT RDB$SET_CONTEXT('USER_SESSION', CAST(:NAME AS VARCHAR(80)), CAST(:VAL AS VARCHAR(255))) "
             "FROM RDB$DATABASE");
    q.ParamByName("NAME").SetAsString(name);
    q.ParamByName("VAL").SetAsString(value);
    q.ExecQuery();
    q.Close();
    tr.Commit();
}

int TVxFBDatabase::AttachmentCount()
{
    CheckOwner();
    TVxFBTransaction tr(*this, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(*this, tr);
    q.SetSQL("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0");
    q.ExecQuery();
    const int count = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    return count;
}

void TVxFBDatabase::Register(TVxFBTransaction* tr) { transactions_.push_back(tr); }
void TVxFBDatabase::Unregister(TVxFBTransaction* tr) { std::erase(transactions_, tr); }
void TVxFBDatabase::Register(TVxFBQuery* q) { queries_.push_back(q); }
void TVxFBDatabase::Unregister(TVxFBQuery* q) { std::erase(queries_, q); }
