// The note of an unpaid or complimentary bill: a line of text and OK.
#pragma once

#include <QDialog>

class QLineEdit;

namespace kavrano::payment {

class odenmez_detay_frm : public QDialog {
    Q_OBJECT
public:
    explicit odenmez_detay_frm(QWidget *parent = nullptr);
    QString note() const;

    // Shows the screen modally; the text entered (trimmed), empty when none.
    static QString askNote(QWidget *parent);

private:
    QLineEdit *note_;
};

} // namespace kavrano::payment
