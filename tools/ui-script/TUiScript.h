// TUiScript: runs the steps of a script against the running program, one
// at a time, each once the program waits for input: no command running, or
// a modal dialog up. Each step is printed before it runs; the first one
// that fails ends the program with exit status 1.
//
// Steps (NAME is found in the top-most form, or as FORM/NAME; forms are
// named as their class without "T", e.g. PfmMain, PdgEditAddress; controls
// as their handlers without "Execute", e.g. actCASS, actAddPayment, actOK):
//   menu ACTION            trigger a main-window action
//   click NAME             an action or button (a link label follows its link)
//   check NAME on|off      a check box or checkable action
//   type NAME TEXT         replace an edit's (or a memo's) text, typed as keys
//   key NAME KEYS          keys such as Enter, Ctrl+S, PgDown, Esc
//   choose NAME TEXT       a combo box item, a tab or a list item (clicked) by its text
//   answer BUTTON          the answer of the next message box (Yes, No, OK, ...)
//   file PATH              the answer of the next file dialog (one with no
//                          answer waiting fails the script, as a box does)
//   expect NAME TEXT       the control shows TEXT now
//   until NAME TEXT        waits until it does
//   print NAME             the control's text (a memo's too); a grid: header and rows
//                          tab-separated, the focused row led by "*"; a
//                          tree's expanded rows with their children indented;
//                          a list: its items, the current one led by "*"
//   set KEY VALUE          a configuration key
//   wait FORM / closed FORM   waits until the form is shown / gone
//   ends                   waits until the program has ended
//   sleep MS, shot FILE    pause; a PNG of the top-most form
// Every wait gives up after 20 s. A message box with no answer waiting
// fails the script, naming its text; boxes print "box: KIND: TEXT". When
// the steps are done the program is closed as a user closes it, once the
// last step's command has finished.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <string>
#include <vector>

class QListWidget;
class QTimer;
class QWidget;

class TUiScript : public QObject {
public:
    TUiScript(std::vector<std::string> steps, QObject* parent = nullptr);
    ~TUiScript() override;

    // Hooks the message boxes and file dialogs and starts the steps.
    void Start();
    // 0 when every step ran and the program ended normally.
    int ExitCode() const { return failed_ ? 1 : 0; }
    bool AllStepsRan() const { return next_ >= steps_.size(); }
    // What is left is "ends": the program ended as the script expected.
    bool OnlyEndsLeft() const { return next_ + 1 == steps_.size() && steps_.back() == "ends"; }

private:
    void Tick();
    bool ProgramWaits() const;
    bool WaitsWithoutAList() const;
    void RunStep(const std::string& step);
    void Fail(const std::string& why);
    void WaitFor(const std::function<bool()>& condition, const std::string& what);

    QWidget* TopForm() const;
    QWidget* FormNamed(const QString& name) const;
    QObject* Find(const QString& name) const;
    QString TextOf(QObject* object) const;
    QString GridText(QObject* grid) const;
    QString ListText(QListWidget* list) const;

    std::vector<std::string> steps_;
    std::size_t next_ = 0;
    std::vector<QWidget*> running_;  // the modal form each running step started under
    std::deque<std::string> answers_;
    std::deque<std::string> files_;
    bool failed_ = false;
    bool waitingForEnd_ = false;
    QTimer* timer_ = nullptr;
    qint64 startedAt_ = 0;
};
