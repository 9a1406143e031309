// TPVxDialog: the base of every dialog. It adds the quick-help pane: a
// narrow group at the dialog's right edge that explains the dialog and the
// control under the mouse, from the help file xmlhelp/RoriravidevHelp.xml
// beside the program (read once per process and again whenever the file
// changes). "Show Quick Help" or F1 shows or hides the pane, one user
// setting for all dialogs. In the support run modes F9 starts the outside
// help editor on the current help key and F5 reloads the help file.
//
// A dialog builds its own controls left of the pane (x below 400 in the
// design size) and adds its own OK, Cancel and Apply actions; its own
// FormActivate, FormClose and FormKeyDown call the base handlers first.
#pragma once

#include <QDialog>
#include <QPointer>

#include <string>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;

class TPVxDialog : public QDialog {
public:
    explicit TPVxDialog(QWidget* parent = nullptr);
    ~TPVxDialog() override;

    // Form handlers.
    virtual void FormCreate();
    virtual void FormActivate();
    virtual void FormClose();
    // Zeroing `key` swallows it.
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    void cbVxShowExplanationClick();

    // Re-reads the help file when its time stamp changed; true when read.
    static bool ParseHelpFile();
    // Shows the explanation of a key, falling back to shorter keys.
    void ShowHelp(const std::string& key);
    // Shows a component's help by its dotted path: its index among the
    // dialog's components, or -1 when it was the one shown last or is not
    // one of them.
    int ShowComponentHelp(QObject* component);
    void SubNodeHelp(QObject* control, const std::string& item);
    static void GetFullNodeName(const QObject* component, std::string& name);
    // The hover step: the help of the control under the mouse.
    void MouseMoved(QObject* sender);
    void ShowAllComponents();
    void RefreshHelp();

    std::string CurrentHelpKey;
    bool HelpLocked = false;

    // Sets the design size: the pane moves to the right edge and the
    // width follows the pane's state.
    void SetDesignSize(int width, int height);
    // The help file every dialog reads: <program folder>/xmlhelp/RoriravidevHelp.xml
    // unless set otherwise (tests, tools).
    static std::string HelpFilePath();
    static void SetHelpFilePath(const std::string& path);
    // The outside help editor's file name and where it is looked for,
    // relative to the working folder unless absolute.
    static const char* const kAnnotatorFile;
    static const char* const kAnnotatorFolders[9];
    // "Error 4 () occurred when launching the Annotator." and the like.
    static std::string AnnotatorErrorText(int result);

    // The pane's text.
    std::string ExplanationText() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ProcessComponents();
    void DeprocessComponents();
    void SetPaneText(const QString& text);
    void LaunchAnnotator();

    QGroupBox* gbVxExplanation_ = nullptr;
    QPlainTextEdit* mtVxExplanation_ = nullptr;
    QCheckBox* cbVxShowExplanation_ = nullptr;
    QPointer<QObject> lastHelpComponent_;
    bool hooked_ = false;
    bool changingCheckBox_ = false;
};
