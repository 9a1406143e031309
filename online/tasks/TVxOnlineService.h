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

#include "shell/VxNeighbourServices.h"

#include <memory>

class QWidget;
class TPVxStatusDialog;

class TVxOnlineService : public IOnlineService {
public:
    explicit TVxOnlineService(QWidget* owner);
    ~TVxOnlineService() override;
    TVxOnlineService(const TVxOnlineService&) = delete;
    TVxOnlineService& operator=(const TVxOnlineService&) = delete;

    TutSecureComm& Runner() { return *runner_; }
    // Takes the user's settings into the runner; the user's settings exist
    // only once the program is configured, after the service is made.
    void ReadUserSettings();
    TPutMessages& Messages() { return messages_; }
    TPVxStatusDialog& StatusDialog() { return *dialog_; }

    // Runs one task of the runner and waits for it; true when it neither
    // failed nor raised.
    bool RunTask(void (TutSecureComm::*task)());

    // The list schema check and, where it is due, the update of the list.
    TSchemaCheck CheckListSchemaUpdate(bool mayAsk, bool updateWithoutAsking) override;
    bool ServiceList() override;
    void CheckWebUpdates() override;
    bool ListRestoreTask(const std::string& argument, const std::string& restoreTarget, const std::string& statusTask,
                         const std::string& statusLog, bool restoreChoice) override;

private:
    std::unique_ptr<TPVxStatusDialog> dialog_;
    TPutMessages messages_;
    std::unique_ptr<TutSecureComm> runner_;
};
