// TPdgSplash: the window shown while the program starts: borderless, white,
// 510 by 280, centred, with the current start-up phase and the version.
// Start-up runs before the message loop, so SetStatus repaints at once.
#pragma once

#include <QWidget>

#include <string>

class QLabel;

class TPdgSplash : public QWidget {
public:
    explicit TPdgSplash(QWidget* parent = nullptr);

    void SetStatus(const std::string& text);
    std::string Status() const;

    // "Version " and the short version; from a Beta folder "Beta Version ",
    // the short version, " Build " and the third number.
    static std::string GetVersionText();
    static std::string VersionTextOf(const std::string& fileVersion, bool beta);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lbStatus_;
    QLabel* lbVersion_;
};
