// The close's run state (see TCloseRun.h).
#include "closeissue/run/TCloseRun.h"

#include "closeissue/run/CloseEngineWork.h"
#include "closeissue/sortinput/TRunKeyWriter.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/TVxFBTransactionHold.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

TCloseRun::TCloseRun() = default;
TCloseRun::~TCloseRun() = default;

// The log lines keep the dialog's name: the close reads the same in the log
// whether a user or a verb started it.
void TCloseRun::LogDebug(const std::string& text)
{
    if (Logger) Logger(TVxLogLevel::Debug, "dgCloseIssue: " + text);
}

void TCloseRun::LogError(const std::string& text)
{
    if (Logger) Logger(TVxLogLevel::Error, "dgCloseIssue: " + text);
}

void TCloseRun::LogInfo(const std::string& text)
{
    if (!Logger) return;
    Logger(TVxLogLevel::Info, "dgCloseIssue: " + text);
    // Each step's line is followed by the engine's work so far: the log
    // shows what every step cost the engine.
    if (List && text.starts_with("Close Issue step: "))
        if (const std::string work = CloseEngineWorkLine(*List); !work.empty()) Logger(TVxLogLevel::Info, "dgCloseIssue: " + work);
}

void TCloseRun::LogWarning(const std::string& text)
{
    if (Logger) Logger(TVxLogLevel::Warning, "dgCloseIssue: " + text);
}

void TCloseRun::Information(const std::string& text)
{
    if (progress_) progress_->AddInformation(text);
}

bool TCloseRun::StepFilled(const std::string& step, bool filled)
{
    if (filled) return true;
    const std::string text = "The close step \"" + step + "\" is not part of this build of Roriravidev. Close Issue will be canceled.";
    LogError(text);
    failureReason_ = text;
    runState_ = 2;
    return false;
}

TRunKeyWriter& TCloseRun::RunKeys()
{
    if (!runKeys_) runKeys_ = std::make_unique<TRunKeyWriter>(List->dbcList, List->ibtList);
    return *runKeys_;
}

void TCloseRun::DropRunKeys()
{
    runKeys_.reset();
}

void TCloseRun::HoldListTransaction()
{
    hold_ = std::make_unique<TVxFBTransactionHold>(List->ibtList);
}

void TCloseRun::CommitRetaining()
{
    if (hold_) hold_->CommitRetaining();
}

void TCloseRun::EndHold(bool commit)
{
    std::unique_ptr<TVxFBTransactionHold> hold = std::move(hold_);
    if (!hold) return;
    if (commit) hold->Commit();
    else if (hold->Transaction().InTransaction()) hold->Rollback();
}

void TCloseRun::DropHold()
{
    hold_.reset();
}
