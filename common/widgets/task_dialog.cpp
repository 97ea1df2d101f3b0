/*
 * Asks a question in a modal dialog and hands back the index of the pressed button. The
 * constructor lays out the texts, leaving out an empty instruction and empty details, and makes
 * one button for each caption. A press stores its index and accepts; closing the dialog or running
 * out of time leaves -1. ask wraps building, running and reading the answer, and showError calls
 * ask with a single button.
 */
#include "common/widgets/task_dialog.h"

#include "common/widgets/keypad.h"
#include "common/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrano {

TaskDialog::TaskDialog(const Refusal &texts, int defaultButton, int timeoutMs, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TaskDialog"));
    setWindowTitle(texts.title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    // Wide enough for its buttons side by side on one line each, on the smallest terminal.
    setMinimumWidth(560);
    if (!texts.instruction.isEmpty()) {
        auto *instruction = new QLabel(texts.instruction, this);
        instruction->setObjectName(QStringLiteral("instruction"));
        theme::setRole(instruction, theme::Role::Title);
        instruction->setWordWrap(true);
        layout->addWidget(instruction);
    }
    auto *content = new QLabel(texts.content, this);
    content->setObjectName(QStringLiteral("content"));
    content->setWordWrap(true);
    layout->addWidget(content);
    if (!texts.details.isEmpty()) {
        auto *toggle = new QToolButton(this);
        toggle->setText(QStringLiteral("Ayrıntılar"));
        toggle->setCheckable(true);
        toggle->setMinimumHeight(48);
        auto *details = new QLabel(texts.details, this);
        details->setObjectName(QStringLiteral("details"));
        details->setWordWrap(true);
        // Hidden until asked for, so the dialog opens short.
        details->setVisible(false);
        connect(toggle, &QToolButton::toggled, details, &QLabel::setVisible);
        layout->addWidget(toggle);
        layout->addWidget(details);
    }
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < texts.buttons.size(); ++i) {
        QPushButton *b = touchButton(texts.buttons.at(i), this, 56);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setObjectName(QStringLiteral("button%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] {
            // Stored before accept, which ends the exec that ask waits in.
            answer_ = i;
            accept();
        });
        row->addWidget(b);
        // An index that fits no button gives none of them the focus here.
        if (i == defaultButton) {
            b->setDefault(true);
            b->setFocus();
        }
    }
    layout->addLayout(row);
    // Zero or less means no limit. The timer is bound to the dialog, so one answered and destroyed
    // earlier is not touched.
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, this, [this] {
            answer_ = -1;
            reject();
        });
}

int TaskDialog::ask(const Refusal &texts, QWidget *parent, int defaultButton, int timeoutMs) {
    TaskDialog dialog(texts, defaultButton, timeoutMs, parent);
    // Runs its own event loop and returns once the dialog is closed, so the answer is settled when
    // read.
    dialog.exec();
    return dialog.answer();
}

void TaskDialog::showError(const QString &message, QWidget *parent) {
    ask({QStringLiteral("Hata"), QString(), message, QString(), {QStringLiteral("Tamam")}}, parent);
}

} // namespace kavrano
