// TPfrStatusSS ("Vacation" tab): the temporary stop (suspend and resume
// dates, extend by the stop's length or send the missed issues elsewhere)
// and the scheduled swap of the primary and alternate address. A stop in
// effect keeps its stop date; the screen validates the dates.
#pragma once

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TvxLogger;

class TPfrStatusSS : public QFrame {
public:
    explicit TPfrStatusSS(QWidget* parent = nullptr);

    void Load(TvxLogger* logger);
    void Unload();
    bool Loaded() const { return loaded_; }
    void teStopDateExit();
    void teRestartDateExit();
    void cbExtendClick();

    bool StopDateEnabled() const;
    bool RestartDateEnabled() const;
    bool ExtendTypeEnabled() const;

private:
    void DateRule();

    bool loaded_ = false;
    QLineEdit* teStopDate_ = nullptr;
    QLineEdit* teRestartDate_ = nullptr;
    QCheckBox* cbExtend_ = nullptr;
    QComboBox* lcbExtendType_ = nullptr;
    QLineEdit* teSwapDate_ = nullptr;
};
