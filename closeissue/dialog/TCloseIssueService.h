// The close of issue as the main window reaches it: the one process-wide
// close-issue dialog behind ICloseIssueService.
#pragma once

#include "session/seams/VxNeighbourServices.h"

class TPdgCloseIssue;

class TCloseIssueService : public ICloseIssueService {
public:
    void SetSkipPrompts(bool value) override;
    void SetForceService(bool value) override;
    void SetSpecialFix(bool value) override;
    bool RunCloseIssue() override;
    bool IssueClosed() const override;
    bool ServiceFailed() const override;
    void LoadIssueDates() override;

private:
    TPdgCloseIssue& Dialog() const;
};

// Registers the one service as NeighbourServices().closeIssue.
void RegisterCloseIssueService();
