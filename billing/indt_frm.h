// The amount keypad ("İndirim Tutarı"): a modal touch pad over the rules of AmountKeypad, and
// the main screen's charge buttons that open it.
#pragma once

#include "billing/amount_keypad.h"
#include "common/session.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kavrano {
class Keypad;
}

namespace kavrano::billing {

class indt_frm : public QDialog {
    Q_OBJECT
public:
    // Throws std::invalid_argument for a mode the keypad does not know.
    explicit indt_frm(int mode, AmountLimits limits = {}, QWidget *parent = nullptr);
    // The table the amount is for, large above the caption; none when empty.
    void setTableTitle(const QString &title);

    const AmountKeypad &state() const { return keypad_; }
    // The value "OK" accepted, 0 after "Close"; nullopt while open and after Escape.
    std::optional<Decimal> value() const { return value_; }

    // Opens the keypad modally in `mode` and gives the value typed ("OK"), 0 for "Close", and
    // nullopt when the window was closed otherwise (Escape), which changes nothing.
    static std::optional<Decimal> ask(int mode, const AmountLimits &limits, QWidget *parent,
                                      const QString &tableTitle = {});

private:
    void refresh();
    void okClick();
    void closeClick();

    AmountKeypad keypad_;
    std::optional<Decimal> value_;
    QLabel *pnlSonuc_;
    QLabel *table_;
    Keypad *keys_;
};

// Opens the authorisation prompt in a mode and gives the name of the user who passed, or
// nullopt when the check was refused or the prompt closed.
using Authorise = std::function<std::optional<QString>(int mode)>;

// The main screen's charge buttons on the session's table: nothing on a table without lines;
// the prompt where the hall asks for it (a refusal changes nothing); the keypad; then the
// action, granted by the user who passed the prompt, else by the cashier. True when the
// table changed and its view needs a refresh. Throws db::Error.
bool discountAmountClick(Session &session, const Authorise &authorise, QWidget *parent); // btn12
bool discountPercentClick(Session &session, const Authorise &authorise,
                          QWidget *parent);                                             // btn13
bool serviceAmountClick(Session &session, const Authorise &authorise, QWidget *parent); // btn11
bool servicePercentClick(Session &session, const Authorise &authorise,
                         QWidget *parent); // btn15

} // namespace kavrano::billing
