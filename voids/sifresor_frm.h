// The authorisation prompt ("Kod"): a touch keypad over the rules of AuthorisationPrompt.
#pragma once

#include "voids/authorisation.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrano {

class Keypad;

class sifresor_frm : public QDialog {
    Q_OBJECT
public:
    // `maintenanceCode` is the site's code of mode 3456 (SiteConfig::maintenanceCode).
    explicit sifresor_frm(Session &session, const QString &maintenanceCode = {},
                          QWidget *parent = nullptr);

    // Shows the prompt modally in `mode` and gives what the caller acts on; refused when
    // it was closed with "Kapat" or Escape.
    PromptOutcome run(int mode);
    // Prepares the prompt without showing it (run() calls this; tests show it themselves).
    void start(int mode);
    // The outcome of the last close; refused until the prompt closes.
    const PromptOutcome &outcome() const { return outcome_; }
    const AuthorisationPrompt &state() const { return prompt_; }

    // One prompt for one question: the usual way callers ask.
    static PromptOutcome ask(Session &session, int mode, QWidget *parent,
                             const QString &maintenanceCode = {});

public slots:
    // Escape and the window's close button act as "Kapat".
    void reject() override;

private:
    void apply(const PromptOutcome &result);
    // Runs one step of the prompt and shows its result; a failure leaves the prompt open.
    void step(const std::function<PromptOutcome()> &keyStep);
    void refresh();

    Session &session_;
    AuthorisationPrompt prompt_;
    PromptOutcome outcome_;
    int mode_ = 0;
    QLabel *table_;
    QLabel *title_;
    QLineEdit *entry_;
    Keypad *keypad_;
};

} // namespace kavrano
