// TVxOnlineService: the online services as the main window reaches them
// (IOnlineService). It owns the secure-communication runner, the service
// message queue and the runner's progress dialog, and runs one task at a
// time, waiting for it while the event loop turns.
//
//   TVxOnlineService online(mainWindow);
//   online.OpenList = ...; online.CloseList = ...;
//   NeighbourServices().online = &online;
#pragma once

#include "online/tasks/utMessages.h"
#include "online/tasks/utSecureComm.h"

#include "session/seams/VxHeartbeat.h"
#include "session/seams/VxNeighbourServices.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;
class TPVxStatusDialog;

class TVxOnlineService : public IOnlineService {
public:
    explicit TVxOnlineService(QWidget* owner);
    ~TVxOnlineService() override;
    TVxOnlineService(const TVxOnlineService&) = delete;
    TVxOnlineService& operator=(const TVxOnlineService&) = delete;

    // The runner; one whose thread was terminated is replaced by a new one
    // first (RecreateSecureComm).
    TutSecureComm& Runner();
    // What the program adds to every new runner (its list handlers, logger).
    std::function<void(TutSecureComm&)> SetUpRunner;
    // Test > Terminate Secure Communications: the runner's thread ends; the
    // next command makes a new runner.
    void TerminateSecureComm() override;
    // Takes the user's settings into the runner; the user's settings exist
    // only once the program is configured, after the service is made.
    void ReadUserSettings();
    TPutMessages& Messages() { return messages_; }
    TPVxStatusDialog& StatusDialog() { return *dialog_; }

    // The heartbeat the commands pause and whose web check state they keep:
    // the main window's once set, else the service's own.
    TVxHeartbeat& Heartbeat() { return heartbeat_ ? *heartbeat_ : ownHeartbeat_; }
    void SetHeartbeat(TVxHeartbeat* heartbeat) { heartbeat_ = heartbeat; }

    // What the service commands ask of the main window. Each step may be
    // empty: without a window there is nothing to refresh.
    struct TWindowSteps {
        std::function<void()> RefreshWindowState;
        std::function<void()> ShowNoListPanel;
        std::function<void()> HideNoListPanel;
        std::function<void()> ResetFrames;       // the list's frames, and the caption
        std::function<void()> ReturnWindow;      // the window focused again after a task
        std::function<void()> FocusFinder;
        std::function<void()> PostWebPayments;
        std::function<bool(bool automatic)> PruneRecords;
        // Unset: a blank key passes, any named plug-in is missing.
        std::function<bool(const std::string& key, const std::string& activity, bool cancelNote)>
            RunConfiguredTaskPlugin;
        std::function<void()> ShutDownLogger;
        std::function<void()> RestartLogger;
        // The service-list verb of the command line is running; Exit ends it.
        std::function<bool()> ServiceListVerbRunning;
        std::function<void()> Exit;
    };
    TWindowSteps Window;

    // Runs one task of the runner and waits for it; true when it neither
    // failed nor raised.
    bool RunTask(void (TutSecureComm::*task)());

    // The list schema check and, where it is due, the update of the list.
    TSchemaCheck CheckListSchemaUpdate(bool mayAsk, bool updateWithoutAsking) override;
    bool ServiceList() override;
    void CheckWebUpdates() override;
    bool OfferWebUpdates() override;
    bool SendInfoLog(const std::string& text) override;
    bool ListRestoreTask(const std::string& argument, const std::string& restoreTarget, const std::string& statusTask,
                         const std::string& statusLog, bool restoreChoice) override;
    bool FetchLockedList(const std::string& listName) override;
    bool CancelLockedList(bool verbRunning) override;
    bool RunReadinessTask(TReadinessTask task, const std::string& argument, TPVxStatusDialog& dialog) override;
    bool PruneBeforeServicing() override;
    TListServicing ServiceListBeforeClose(const std::string& backupFile, TPVxStatusDialog& dialog) override;
    std::string ServicingNamesRefusal() const override;
    bool IsSetUp() const override;

private:
    void MakeRunner();

    std::unique_ptr<TPVxStatusDialog> dialog_;
    TPutMessages messages_;
    std::unique_ptr<TutSecureComm> runner_;
    TVxHeartbeat* heartbeat_ = nullptr;
    TVxHeartbeat ownHeartbeat_;
};
