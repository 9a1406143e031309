// TPdgConfigAddress ("Edit a Config API Address"): edits an address kept in
// the list configuration under a key prefix (prefix + ".Address.Firm",
// ".Line1", ".Line2", ".City", ".State", ".ZIP"), or only in the dialog's
// own six texts when it does not work on the configuration.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <array>
#include <string>

class TPVxDBStateEdit;
class TPVxDBZIPEdit;
class QLineEdit;

class TPdgConfigAddress : public TPVxDialog {
public:
    enum Part { Firm, Line1, Line2, City, State, Zip, PartCount };

    explicit TPdgConfigAddress(QWidget* parent = nullptr);

    void SetKeyPrefix(const std::string& prefix) { prefix_ = prefix; }
    void SetUseConfig(bool on) { useConfig_ = on; }
    const std::string& Text(Part part) const { return texts_[part]; }
    void SetText(Part part, const std::string& text) { texts_[part] = text; }
    std::string KeyOf(Part part) const;

    void FormShow();
    void actOKExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string prefix_;
    bool useConfig_ = false;
    std::array<std::string, PartCount> texts_;
    std::array<QLineEdit*, PartCount> edits_{};
};

extern TPdgConfigAddress* dgConfigAddress;
