#include "voids/return_actions.h"

#include "common/widgets/keypad.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "sales/table_header.h"
#include "voids/complimentary.h"
#include "voids/returns.h"
#include "voids/sifresor_frm.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrano::voids {

namespace {

// The return note: the question's texts, one line of text on the pop-up keyboard, "Tamam".
class ReturnNoteDialog : public QDialog {
public:
    ReturnNoteDialog(const Refusal &question, QWidget *parent) : QDialog(parent) {
        setObjectName(QStringLiteral("iadenot"));
        setWindowTitle(question.title);
        auto *title = new QLabel(question.title, this);
        theme::setRole(title, theme::Role::Title);
        auto *content = new QLabel(question.content, this);
        content->setObjectName(QStringLiteral("content"));
        content->setWordWrap(true);
        note_ = new QLineEdit(this);
        note_->setObjectName(QStringLiteral("Edit1"));
        note_->setMaxLength(200);
        // Wide enough for a sentence: the note says why the item came back.
        note_->setMinimumWidth(420);
        auto *keyboard = new ScreenKeyboard(this);
        keyboard->attach(note_);
        QPushButton *ok = touchButton(question.buttons.value(0), this);
        ok->setObjectName(QStringLiteral("btnOK"));
        theme::setRole(ok, theme::Role::Accent);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(note_, &QLineEdit::returnPressed, this, &QDialog::accept);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(title);
        layout->addWidget(content);
        layout->addWidget(note_);
        layout->addWidget(ok);
    }
    QString note() const { return note_->text().trimmed(); }

private:
    QLineEdit *note_;
};

// The questions of a return, asked on the screen.
class ScreenReturnQuestions : public ReturnQuestions {
public:
    ScreenReturnQuestions(Session &session, QWidget *parent) : session_(session), parent_(parent) {}

    std::optional<ReturnEntry> quantity(int mode, const Decimal &) override {
        const PromptOutcome answer = sifresor_frm::ask(session_, mode, parent_);
        if (!answer.passed || !answer.number)
            return std::nullopt;
        return ReturnEntry{*answer.number, answer.userName()};
    }
    QString note(const Refusal &question) override {
        ReturnNoteDialog dialog(question, parent_);
        dialog.exec();
        return dialog.note();
    }
    bool waste(const Refusal &question) override {
        return TaskDialog::ask(question, parent_, 1) == 0;
    }
    bool cancelTable(const Refusal &question) override {
        return TaskDialog::ask(question, parent_, 0) != 1;
    }

private:
    Session &session_;
    QWidget *parent_;
};

} // namespace

LineActionDone btnIadeClick(Session &session, qint64 lineId, QWidget *parent) {
    LineActionDone done;
    if (session.table().isEmpty())
        return done;
    ScreenReturnQuestions questions(session, parent);
    const ReturnResult result = iade(session, lineId, questions);
    if (!result.done) {
        if (result.refusal && !result.quiet)
            TaskDialog::ask(*result.refusal, parent);
        return done;
    }
    done.changed = true;
    // The ticket goes now where the hall sends at once, and after the return in any case,
    // unless the operator keeps an emptied table ("Hayır"): then it waits for the next send.
    done.send = true;
    if (result.done->offerCancel) {
        // The cancel empties the header; the kitchen's ticket still names the waiter.
        done.waiter = sales::readTableHeader(session.db(), session.hall(), session.table()).waiter;
        const CancelResult cancel = cancelAfterReturn(session, questions);
        if (cancel.refusal)
            TaskDialog::ask(*cancel.refusal, parent);
        else if (!cancel.cancelled)
            done.send = result.done->autoPrint;
    }
    return done;
}

LineActionDone btnurunikramClick(Session &session, qint64 lineId, QWidget *parent) {
    LineActionDone done;
    if (session.table().isEmpty())
        return done;
    const PromptOutcome answer = sifresor_frm::ask(session, prompt::Complimentary, parent);
    if (!answer.passed)
        return done;
    const AuthorisedAction authorised(session, answer.userName());
    // Every refusal here is silent: the line simply stays as it was.
    done.changed = urunIkram(session, lineId).ok();
    return done;
}

} // namespace kavrano::voids
