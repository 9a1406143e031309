// TPdmStatusBar: the texts of the main window's status bar: panel 0 the
// free message, 2 the unprinted-renewals text, 3 the subscriber count. Texts
// may be set from worker threads: the panel index and text travel in
// thread-safe boxes and each panel write holds the write side of the lock.
// The module knows no widgets: the main window gives it the function that
// writes one panel.
#pragma once

#include "foundation/system/VxThreadUtil.h"

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

class TPdmList;

class TPdmStatusBar {
public:
    using TPanelWriter = std::function<void(int panel, const std::string& text)>;

    // Works on `list`, or on the program's open list (dmList) when none is given.
    explicit TPdmStatusBar(TPdmList* list = nullptr);

    // The status bar to write to; nothing is written while it is unset.
    void SetStatusBar(TPanelWriter writer);
    // The number of records the subscriber finder shows; unset or below 0: all.
    std::function<int()> FoundCount;

    void SetMessage(const std::string& text);
    std::string LastMessage() const { return lastMessage_.GetValue(); }
    void Refresh() { UpdateCounts(); }
    void RefreshOnOpen() { UpdateCounts(); }
    void UpdateCounts();
    void ClearCounts();
    void ApplyPanel();

    // The panel texts for the counts read from the list.
    static std::string RenewalsText(int unprintedRenewals);
    static std::string SubscribersText(int subscribers, int shown);

private:
    void WritePanel(int panel, const std::string& text);
    TPdmList& List() const;

    TPdmList* list_;
    std::shared_mutex lock_;
    std::mutex sequence_;  // one box fill and write at a time
    TPanelWriter writer_;
    TVxThreadInteger panelIndex_;
    TVxThreadString panelText_;
    TVxThreadString lastMessage_;
};

// The one module of the run (set while it lives).
extern TPdmStatusBar* dmStatusBar;
