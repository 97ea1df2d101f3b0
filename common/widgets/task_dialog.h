// The one dialog that shows refusals, confirmations and errors: title, a large instruction,
// the content, expandable details, and the caller's buttons. Touch-sized.
#pragma once

#include "common/refusal.h"

#include <QDialog>

class QLabel;

namespace kavrano {

class TaskDialog : public QDialog {
    Q_OBJECT
public:
    // `defaultButton` gets the focus; `timeoutMs` > 0 closes the dialog by itself after
    // that time with the answer -1, which every caller treats as "cancel".
    TaskDialog(const Refusal &texts, int defaultButton = 0, int timeoutMs = 0,
               QWidget *parent = nullptr);
    // The index of the pressed button in texts.buttons, or -1 (closed or timed out).
    int answer() const { return answer_; }

    // Shows the texts modally and gives the answer.
    static int ask(const Refusal &texts, QWidget *parent, int defaultButton = 0, int timeoutMs = 0);
    // The standard error box: an action ended by an error it did not handle.
    static void showError(const QString &message, QWidget *parent);

private:
    int answer_ = -1;
};

} // namespace kavrano
