// A list on a server around its restore: which database stands under its
// name, keeping others off it, dropping it (see VxFBServedList.h).
#include "platform/fb/VxFBServedList.h"

#include "base/VxException.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/VxFBEngineCall.h"
#include "platform/fb/VxFBServiceCalls.h"

#include <ibase.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace {

// How long a server may take to notice that the program holding the one
// attachment of single-user maintenance has ended or let go (a gbak stopped
// midway, a backup service left early).
constexpr auto kLetGo = std::chrono::seconds(30);

// Runs `act` again while the server refuses it for that attachment.
void WhenLetGo(const std::function<void()>& act)
{
    const auto until = std::chrono::steady_clock::now() + kLetGo;
    for (;;) {
        try {
            act();
            return;
        } catch (const EVxFBError& e) {
            if (e.IBErrorCode() != isc_shutdown || std::chrono::steady_clock::now() >= until)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void Attach(TVxFBDatabase& db, const std::string& database, const TVxFBLogin& login)
{
    db.DatabaseName = database;
    db.Login = login;
    WhenLetGo([&] { db.Connect(); });
}

// Runs one action of the database's services manager to its end; raises
// EVxFBError with the engine's message when the action fails.
void RunServiceAction(const std::string& database, const TVxFBLogin& login, const TVxFBParameterBuffer& request)
{
    ISC_STATUS_ARRAY status {};
    isc_svc_handle handle = 0;
    const TVxFBParameterBuffer attach = VxFBServiceLogin(login.UserName, login.Password);
    std::string manager = VxFBServiceAddressOf(database).Manager;
    if (VxFBAttachCall([&] { return isc_service_attach(status, 0, manager.data(), &handle, attach.Size(), attach.Data()); }))
        VxFBCheckStatus(status);
    ISC_STATUS_ARRAY failure {};
    char* const action = const_cast<char*>(request.Data());
    if (VxFBEngineCall(isc_service_start(failure, &handle, nullptr, request.Size(), action)) == 0) {
        // The action's outcome comes with its output, which ends when it does.
        TVxFBParameterBuffer wait;
        wait.Number(isc_info_svc_timeout, 1);
        const char ask[] = {isc_info_svc_line};
        char buffer[1024];
        while (VxFBEngineCall(isc_service_query(failure, &handle, nullptr, wait.Size(), wait.Data(), sizeof ask, ask,
                                                sizeof buffer, buffer)) == 0 &&
               !VxFBParseServiceAnswer(buffer, sizeof buffer).Ended) {
        }
    }
    VxFBEngineCall(isc_service_detach(status, &handle));
    VxFBCheckStatus(failure);
}

TVxFBParameterBuffer PropertiesOf(const std::string& database)
{
    TVxFBParameterBuffer request;
    request.Byte(isc_action_svc_properties);
    request.Text(isc_spb_dbname, VxFBServiceAddressOf(database).Database);
    return request;
}

std::string StampText(const ISC_TIMESTAMP& stamp)
{
    return std::to_string(stamp.timestamp_date) + "." + std::to_string(stamp.timestamp_time);
}

}  // namespace

std::optional<std::string> ServedDatabaseStamp(const std::string& database, const TVxFBLogin& login)
{
    TVxFBDatabase db;
    try {
        Attach(db, database, login);
    } catch (const EVxFBError& e) {
        if (e.SystemError() == ENOENT)
            return std::nullopt;
        throw;
    }
    const char ask[] = {isc_info_creation_date, isc_info_end};
    char answer[64] = {};
    ISC_STATUS_ARRAY status {};
    VxFBEngineCall(isc_database_info(status, db.Handle(), sizeof ask, ask, sizeof answer, answer));
    VxFBCheckStatus(status);
    if (static_cast<std::uint8_t>(answer[0]) != isc_info_creation_date)
        throw EVxException("The server did not tell when " + database + " was made.");
    ISC_TIMESTAMP stamp {};
    stamp.timestamp_date = static_cast<ISC_DATE>(isc_vax_integer(answer + 3, 4));
    stamp.timestamp_time = static_cast<ISC_TIME>(isc_vax_integer(answer + 7, 4));
    db.Disconnect();
    return StampText(stamp);
}

void HoldServedDatabase(const std::string& database, const TVxFBLogin& login)
{
    TVxFBParameterBuffer request = PropertiesOf(database);
    request.Byte(isc_spb_prp_shutdown_mode);
    request.Byte(isc_spb_prp_sm_single);
    // No wait for the programs that have it open: refused at once.
    request.Number(isc_spb_prp_attachments_shutdown, 0);
    try {
        RunServiceAction(database, login, request);
    } catch (const EVxFBError& e) {
        // Already in single-user maintenance (a restore that failed): held.
        if (e.IBErrorCode() == isc_bad_shutdown_mode)
            return;
        if (e.IBErrorCode() != isc_shutfail)
            throw;
        throw EVxException("The list " + database +
                           " is open in a program (this one or another), so it was not replaced. Close it there "
                           "and try again.");
    }
}

void ReleaseServedDatabase(const std::string& database, const TVxFBLogin& login)
{
    TVxFBParameterBuffer request = PropertiesOf(database);
    request.Byte(isc_spb_prp_online_mode);
    request.Byte(isc_spb_prp_sm_normal);
    WhenLetGo([&] { RunServiceAction(database, login, request); });
}

void DropServedDatabase(const std::string& database, const TVxFBLogin& login)
{
    TVxFBDatabase db;
    Attach(db, database, login);
    db.DropDatabase();
}
