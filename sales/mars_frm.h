// "Marş": the held items of the current table; its button fires the chosen one.
#pragma once

#include "common/session.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kavrano {

class mars_frm : public QDialog {
    Q_OBJECT
public:
    mars_frm(Session &session, QString programDir, QWidget *parent = nullptr);

    // Reloads the held items of the session's table.
    void FormShow();

private:
    void btn1Click();

    Session &session_;
    QString programDir_;
    QListWidget *items_;
    QPushButton *btn1_;
};

} // namespace kavrano
