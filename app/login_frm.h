// The login screen: the first screen of the program. A cashier types a code on the keypad;
// a wrong code shows a small alert at the lower right that goes away by itself.
#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kavrano {
class Keypad;
}

namespace kavrano::app {

class login_frm : public QWidget {
    Q_OBJECT
public:
    enum class Companions { Start, Skip }; // tests skip them
    static constexpr int defaultAlertTimeoutMs = 5000;

    // Starts the companion programs from `programDir` unless told to skip them.
    login_frm(const QSqlDatabase &db, const QString &terminal, const QString &programDir,
              Companions companions = Companions::Start, QWidget *parent = nullptr);

    // The site's maintenance code, which opens the first set-up while there is no cashier.
    void setMaintenanceCode(const QString &code) { maintenanceCode_ = code; }
    // Shows or hides the first set-up hint as the database now stands.
    void refreshFirstSetup();

    void setAlertTimeout(int ms);
    int alertTimeout() const;

signals:
    // A cashier logged in; the screen has hidden itself and is not shown again.
    void loggedIn(const QString &cashier, const QString &hall);
    void quitRequested();
    // The maintenance code was typed on a database without a cashier: the users are to be
    // defined. The screen stays up.
    void firstSetupRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnBirClick(const QString &key);
    void btnGeriAlClick();
    void btnSilClick();
    void btnGirisClick();
    void btnIptalClick();
    QWidget *buildAlert();
    void showAlert(const QString &text);
    void hideAlert();

    QSqlDatabase db_;
    QString terminal_;
    QLineEdit *sifre_ed_;
    Keypad *keypad_;
    QTimer *alertTimer_;
    QWidget *alert_ = nullptr;
    QLabel *alertText_ = nullptr;
    QLabel *firstSetup_ = nullptr;
    QString maintenanceCode_;
};

} // namespace kavrano::app
