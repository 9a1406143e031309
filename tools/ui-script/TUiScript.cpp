// The script driver of ui-script (see TUiScript.h).
#include "tools/ui-script/TUiScript.h"

#include "foundation/config/utConfig.h"
#include "foundation/forms/VxStatusDialog.h"
#include "platform/ui/FormAccess.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "shell/window/TPfmMain.h"
#include "platform/ui/EventWait.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QTableView>
#include <QTreeView>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace {

// How long a step may wait for the program: long enough for a loaded
// machine running tests side by side, short of the tests' own time limits.
constexpr qint64 kWaitMs = 60000;

const char* KindText(vxui::MsgDlgType type)
{
    switch (type) {
    case vxui::MsgDlgType::mtWarning: return "Warning";
    case vxui::MsgDlgType::mtError: return "Error";
    case vxui::MsgDlgType::mtInformation: return "Information";
    default: return "Confirmation";
    }
}

int ButtonResult(const std::string& button)
{
    static const std::pair<const char*, int> table[] = {
        {"OK", vxui::mrOk},       {"Cancel", vxui::mrCancel}, {"Abort", vxui::mrAbort},
        {"Retry", vxui::mrRetry}, {"Ignore", vxui::mrIgnore}, {"Yes", vxui::mrYes},
        {"No", vxui::mrNo},       {"All", vxui::mrAll},       {"NoToAll", vxui::mrNoToAll},
        {"YesToAll", vxui::mrYesToAll}};
    for (const auto& [name, result] : table)
        if (QString::fromStdString(button).compare(name, Qt::CaseInsensitive) == 0) return result;
    return -1;
}

// "verb rest": the first word and what follows it.
std::pair<std::string, std::string> Split(const std::string& text)
{
    const auto blank = text.find(' ');
    if (blank == std::string::npos) return {text, {}};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

QString PlainText(QString text)
{
    return text.remove(QRegularExpression("<[^>]*>"));
}

}  // namespace

TUiScript::TUiScript(std::vector<std::string> steps, QObject* parent) : QObject(parent), steps_(std::move(steps)) {}

TUiScript::~TUiScript()
{
    vxui::SetMessageBoxAnswer({});
}

void TUiScript::Start()
{
    vxui::SetMessageBoxAnswer([this](const vxui::MessageBoxRequest& request) {
        std::string text = request.text;
        for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n")) text.replace(at, 2, "\n");
        std::cout << "box: " << KindText(request.type) << ": " << text << std::endl;
        if (answers_.empty()) Fail("a message box with no answer waiting: " + text);
        const std::string answer = answers_.front();
        answers_.pop_front();
        return ButtonResult(answer);
    });
    startedAt_ = QDateTime::currentMSecsSinceEpoch();
    timer_ = new QTimer(this);
    timer_->setInterval(30);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_->start();
}

void TUiScript::Fail(const std::string& why)
{
    failed_ = true;
    std::cout << "FAILED: " << why << std::endl;
    std::fflush(nullptr);
    // Ends at once: the program may be deep inside a dialog.
    std::_Exit(1);
}

bool TUiScript::ProgramWaits() const
{
    if (!PfmMain || !PfmMain->isVisible()) return false;
    if (QApplication::activeModalWidget()) return true;
    // The opening of the list has ended: the window is enabled again and
    // shows the list's tabs.
    const QWidget* tabs = PfmMain->findChild<QWidget*>("pc");
    return PfmMain->isEnabled() && PfmMain->HeartbeatTag() == 0 && dmList && dmList->IsListOpen() && tabs &&
           tabs->isVisible();
}

bool TUiScript::WaitsWithoutAList() const
{
    // A script that ran without a list (or closed it) ends at the window
    // with no list open, once nothing is at work.
    return PfmMain && PfmMain->isVisible() && PfmMain->isEnabled() && PfmMain->HeartbeatTag() == 0 &&
           !QApplication::activeModalWidget() && !(dmList && dmList->IsListOpen());
}

void TUiScript::Tick()
{
    if (failed_) return;
    // Every file dialog of the program's commands takes the next file step,
    // as every box takes the next answer, whenever the command opens it.
    if (PfmMain && !PfmMain->ChooseFile)
        PfmMain->ChooseFile = [this](const TPfmMain::TFileDialogRequest& request) {
            std::cout << "file: " << request.title << std::endl;
            if (files_.empty()) Fail("a file dialog with no answer waiting: " + request.title);
            const std::string path = files_.front();
            files_.pop_front();
            return path;
        };
    if (waitingForEnd_) {
        if (QDateTime::currentMSecsSinceEpoch() - startedAt_ > kWaitMs) Fail("the program did not end");
        return;
    }
    // Answers only wait for their box: they are queued at once, so that a
    // script can answer the questions of the list's opening.
    while (next_ < steps_.size() && (Split(steps_[next_]).first == "answer" || Split(steps_[next_]).first == "file")) {
        std::cout << "> " << steps_[next_] << std::endl;
        RunStep(steps_[next_++]);
    }
    // A step still running (its command at work, under no form of its own)
    // is never interrupted, not even by the script's end.
    QWidget* modal = QApplication::activeModalWidget();
    if (!running_.empty() && running_.back() == modal) return;
    if (next_ >= steps_.size()) {
        // Script done: once the program waits again, it is closed as a user would close it.
        if (!running_.empty() || !(ProgramWaits() || WaitsWithoutAList())) {
            if (QDateTime::currentMSecsSinceEpoch() - startedAt_ > kWaitMs)
                Fail("the program did not finish the script's last step");
            return;
        }
        timer_->stop();
        if (PfmMain) PfmMain->close();
        waitingForEnd_ = true;
        startedAt_ = QDateTime::currentMSecsSinceEpoch();
        timer_->start();
        return;
    }
    // A progress window shown modally is work under way, not a form that
    // waits for input: a step run now would hold that work up.
    if (dynamic_cast<TPVxStatusDialog*>(modal)) return;
    if (!ProgramWaits()) {
        if (QDateTime::currentMSecsSinceEpoch() - startedAt_ > kWaitMs)
            Fail("the program did not wait for input: " + steps_[next_]);
        return;
    }
    const std::string step = steps_[next_++];
    std::cout << "> " << step << std::endl;
    running_.push_back(modal);
    // A step whose command throws (the crash box, then Abort, Retry or
    // Ignore) is over as well: the next step waits for the program again.
    struct TStepScope {
        TUiScript& script;
        ~TStepScope()
        {
            script.running_.pop_back();
            script.startedAt_ = QDateTime::currentMSecsSinceEpoch();
        }
    } scope {*this};
    // A timer does not fire again while its own handler runs: a step that
    // opens a modal dialog gets a timer of its own for the steps inside it.
    QTimer inner;
    inner.setInterval(30);
    QObject::connect(&inner, &QTimer::timeout, this, [this] { Tick(); });
    inner.start();
    RunStep(step);
}

void TUiScript::WaitFor(const std::function<bool()>& condition, const std::string& what)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    while (!condition()) {
        if (QDateTime::currentMSecsSinceEpoch() - start > kWaitMs) Fail("gave up waiting: " + what);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// ---------------------------------------------------------------- finding

QWidget* TUiScript::TopForm() const
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return PfmMain;
}

QWidget* TUiScript::FormNamed(const QString& name) const
{
    if (name == "PfmMain") return PfmMain && PfmMain->isVisible() ? PfmMain : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
}

QObject* TUiScript::Find(const QString& name) const
{
    QString form, control = name;
    if (const int slash = name.indexOf('/'); slash > 0) {
        form = name.left(slash);
        control = name.mid(slash + 1);
    }
    QWidget* within = form.isEmpty() ? TopForm() : FormNamed(form);
    if (!within) return nullptr;
    if (within->objectName() == control) return within;
    // The visible control of that name first: frames may hold hidden twins.
    QObject* hidden = nullptr;
    for (QObject* o : within->findChildren<QObject*>(control)) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isVisible()) return o;
        if (!hidden) hidden = o;
    }
    return hidden;
}

QString TUiScript::GridText(QObject* object) const
{
    auto* view = qobject_cast<QAbstractItemView*>(object);
    if (!view || !view->model()) return {};
    QAbstractItemModel* model = view->model();
    auto* table = qobject_cast<QTableView*>(object);
    auto* tree = qobject_cast<QTreeView*>(object);
    QHeaderView* header = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
    if (!header) return {};
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) columns << logical;
    }
    QStringList lines, cells;
    for (int c : columns) cells << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << cells.join('\t');
    // A tree's rows in their order, an expanded row's children after it,
    // indented by two blanks a level.
    const std::function<void(const QModelIndex&, const QString&)> rows = [&](const QModelIndex& parent,
                                                                              const QString& indent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex row = model->index(r, 0, parent);
            cells.clear();
            for (int c : columns) cells << model->index(r, c, parent).data(Qt::DisplayRole).toString();
            const bool focused = view->currentIndex().isValid() && view->currentIndex().siblingAtColumn(0) == row;
            lines << (focused ? "*" : "") + indent + cells.join('\t');
            if (tree && tree->isExpanded(row)) rows(row, indent + "  ");
        }
    };
    rows(QModelIndex(), "");
    return lines.join('\n');
}

QString TUiScript::ListText(QListWidget* list) const
{
    QStringList lines;
    for (int row = 0; row < list->count(); ++row)
        lines << (list->currentRow() == row ? "*" : "") + list->item(row)->text();
    return lines.join('\n');
}

QString TUiScript::TextOf(QObject* object) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(object)) return memo->toPlainText();
    if (auto* memo = qobject_cast<QTextEdit*>(object)) return memo->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(object)) return PlainText(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
    if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->currentText();
    if (auto* tabs = qobject_cast<QTabWidget*>(object)) return tabs->tabText(tabs->currentIndex());
    if (auto* list = qobject_cast<QListWidget*>(object)) return ListText(list);
    if (auto* group = qobject_cast<QGroupBox*>(object)) return group->title();
    if (auto* action = qobject_cast<QAction*>(object)) return action->text();
    if (qobject_cast<QTableView*>(object) || qobject_cast<QTreeView*>(object)) return GridText(object);
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow()) return widget->windowTitle();
    return {};
}

// ---------------------------------------------------------------- steps

void TUiScript::RunStep(const std::string& step)
{
    const auto [verb, rest] = Split(step);
    const auto [name, text] = Split(rest);
    const QString qname = QString::fromStdString(name);
    const QString qtext = vxui::ToQt(text);
    auto found = [&]() -> QObject* {
        QObject* object = Find(qname);
        if (!object) Fail("no control " + name + " in " + vxui::FromQt(TopForm() ? TopForm()->objectName() : ""));
        return object;
    };
    if (verb == "menu") {
        QAction* action = PfmMain ? PfmMain->Action(rest) : nullptr;
        if (!action) Fail("no menu action " + rest);
        if (!action->isEnabled()) Fail(rest + " is disabled");
        action->trigger();
    } else if (verb == "click") {
        QObject* object = found();
        if (auto* action = qobject_cast<QAction*>(object)) {
            if (!action->isEnabled()) Fail(name + " is disabled");
            action->trigger();
        } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            if (!button->isEnabled()) Fail(name + " is disabled");
            button->click();
        } else if (auto* label = qobject_cast<QLabel*>(object)) {
            emit label->linkActivated("#");
        } else {
            Fail(name + " cannot be clicked");
        }
    } else if (verb == "check") {
        QObject* object = found();
        const bool on = text == "on";
        if (auto* action = qobject_cast<QAction*>(object)) {
            if (action->isChecked() != on) action->trigger();
        } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            if (button->isChecked() != on) button->click();
        } else {
            Fail(name + " cannot be checked");
        }
    } else if (verb == "type") {
        QObject* object = found();
        auto* line = qobject_cast<QLineEdit*>(object);
        auto* memo = qobject_cast<QPlainTextEdit*>(object);
        if (!line && !memo) Fail(name + " is no edit");
        QWidget* edit = line ? static_cast<QWidget*>(line) : memo;
        vxui::FocusControl(edit);
        line ? line->selectAll() : memo->selectAll();
        if (text.empty())
            vxui::PressKey(edit, Qt::Key_Delete);
        else
            vxui::TypeText(edit, qtext);
    } else if (verb == "key") {
        auto* widget = qobject_cast<QWidget*>(found());
        if (!widget) Fail(name + " takes no keys");
        const QKeySequence keys = QKeySequence::fromString(qtext);
        if (keys.isEmpty()) Fail("unknown keys " + text);
        vxui::FocusControl(widget);
        for (int i = 0; i < keys.count(); ++i) {
            const QKeyCombination combination = keys[i];
            const Qt::Key key = combination.key();
            QString keyText;
            if (key == Qt::Key_Return || key == Qt::Key_Enter) keyText = "\r";
            else if (key == Qt::Key_Escape) keyText = QString(QChar(27));
            vxui::PressKey(widget, key, combination.keyboardModifiers(), keyText);
        }
    } else if (verb == "choose") {
        QObject* object = found();
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            const int index = combo->findText(qtext);
            if (index < 0) Fail(name + " has no item " + text);
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        } else if (auto* list = qobject_cast<QListWidget*>(object)) {
            // A click on the item, as the mouse gives it.
            const auto items = list->findItems(qtext, Qt::MatchExactly);
            if (items.isEmpty()) Fail(name + " has no item " + text);
            list->scrollToItem(items.front());
            const QPoint at = list->visualItemRect(items.front()).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &click);
            }
        } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
            int index = -1;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->tabText(i).remove('&') == qtext) index = i;
            if (index < 0) Fail(name + " has no tab " + text);
            tabs->setCurrentIndex(index);
        } else {
            Fail(name + " has no choices");
        }
    } else if (verb == "answer") {
        if (ButtonResult(rest) < 0) Fail("no such button " + rest);
        answers_.push_back(rest);
    } else if (verb == "file") {
        files_.push_back(rest);
    } else if (verb == "expect") {
        const QString shown = TextOf(found());
        if (shown != qtext) Fail(name + " shows \"" + vxui::FromQt(shown) + "\", not \"" + text + "\"");
    } else if (verb == "until") {
        WaitFor([&] {
            QObject* object = Find(qname);
            return object && TextOf(object) == qtext;
        }, name + " showing " + text);
    } else if (verb == "print") {
        std::cout << vxui::FromQt(TextOf(found())) << std::endl;
    } else if (verb == "set") {
        SetConfigString(name, text);
    } else if (verb == "wait") {
        WaitFor([&] { return FormNamed(QString::fromStdString(rest)) != nullptr; }, rest);
    } else if (verb == "closed") {
        WaitFor([&] { return FormNamed(QString::fromStdString(rest)) == nullptr; }, rest + " closed");
    } else if (verb == "ends") {
        waitingForEnd_ = true;
    } else if (verb == "sleep") {
        vxui::ProcessEventsFor(std::atoi(rest.c_str()));
    } else if (verb == "shot") {
        QWidget* form = TopForm();
        if (!form || !form->grab().save(QString::fromStdString(rest), "PNG")) Fail("cannot write " + rest);
    } else {
        Fail("unknown step: " + step);
    }
}
