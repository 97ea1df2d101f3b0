#include "app/login_frm.h"

#include "app/companions.h"
#include "app/login.h"
#include "app/serial_probe.h"
#include "common/database.h"
#include "common/keypad_entry.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrano::app {

namespace {

// Codes up to 80 characters; a "." after a typed "," is ignored.
const KeypadRules loginRules{80, true};

const char *screenStyle = R"(
QWidget#login_frm { background: #151b24; }
QFrame#panel { background: #1f2733; border: 1px solid #2e3a4b; border-radius: 18px; }
QLabel#lblBrand { color: #e0a526; font-size: 15pt; font-weight: bold; letter-spacing: 6px; }
QLabel#lblBaslik { color: #f2f4f7; font-size: 22pt; font-weight: bold; }
QLabel#lblAltBaslik { color: #8a97a8; font-size: 13pt; }
QLabel#lblpcadi { color: #6b778a; font-size: 11pt; }
QLineEdit#sifre_ed {
    background: #fbfbfb; color: #d01818; font-size: 34pt; font-weight: bold;
    border: 3px solid #3a475a; border-radius: 12px; padding: 8px 16px; min-height: 64px;
    lineedit-password-character: 9679;
}
QLineEdit#sifre_ed:focus { border-color: #e0a526; }
QPushButton {
    background: #2c3747; color: #f2f4f7; border: 1px solid #3b4960; border-radius: 12px;
    font-size: 24pt; font-weight: bold; min-width: 96px; min-height: 80px;
}
QPushButton:pressed { background: #45546b; }
QPushButton#btnSil, QPushButton#btnGeriAl { background: #3a3f4a; color: #f0c35a; font-size: 20pt; }
QPushButton#btnGiris { background: #1f8a4c; border-color: #29a35c; font-size: 20pt; }
QPushButton#btnGiris:pressed { background: #17703d; }
QPushButton#btnIptal { background: #8f2a2a; border-color: #a83535; font-size: 20pt; }
QPushButton#btnIptal:pressed { background: #722020; }
)";

const char *alertStyle = R"(
QWidget#alert { background: #b3261e; border: 2px solid #f2b8b5; border-radius: 10px; }
QLabel#lblAlert { color: white; font-size: 15pt; font-weight: bold; padding: 14px 22px; }
)";

QLabel *label(const QString &text, const QString &objectName, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

login_frm::login_frm(const QSqlDatabase &db, const QString &terminal, const QString &programDir,
                     Companions companions, QWidget *parent)
    : QWidget(parent), db_(db), terminal_(terminal), sifre_ed_(new QLineEdit(this)),
      keypad_(new Keypad(this)), alertTimer_(new QTimer(this)) {
    alert_ = buildAlert();
    setObjectName(QStringLiteral("login_frm"));
    setWindowTitle(QStringLiteral("Kullanıcı Kodunuzu Giriniz"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(screenStyle));

    sifre_ed_->setObjectName(QStringLiteral("sifre_ed"));
    sifre_ed_->setEchoMode(QLineEdit::Password);
    sifre_ed_->setAlignment(Qt::AlignCenter);
    sifre_ed_->setMaxLength(loginRules.maxLength);
    connect(sifre_ed_, &QLineEdit::returnPressed, this, &login_frm::btnGirisClick);

    connect(keypad_, &Keypad::keyPressed, this, &login_frm::btnBirClick);
    connect(keypad_, &Keypad::backspacePressed, this, &login_frm::btnGeriAlClick);
    connect(keypad_, &Keypad::clearPressed, this, &login_frm::btnSilClick);
    connect(keypad_->addActionKey(QStringLiteral("Giriş"), QStringLiteral("btnGiris")),
            &QPushButton::clicked, this, &login_frm::btnGirisClick);
    connect(keypad_->addActionKey(QStringLiteral("Çıkış"), QStringLiteral("btnIptal")),
            &QPushButton::clicked, this, &login_frm::btnIptalClick);
    keypad_->layout()->setSpacing(10);

    alertTimer_->setObjectName(QStringLiteral("alertTimer"));
    alertTimer_->setSingleShot(true);
    alertTimer_->setInterval(defaultAlertTimeoutMs);
    connect(alertTimer_, &QTimer::timeout, alert_, &QWidget::hide);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(36, 28, 36, 32);
    inner->setSpacing(10);
    inner->addWidget(label(QStringLiteral("KAVRANO"), QStringLiteral("lblBrand"), panel));
    inner->addWidget(label(windowTitle(), QStringLiteral("lblBaslik"), panel));
    inner->addWidget(
        label(QStringLiteral("Please Enter Your Password"), QStringLiteral("lblAltBaslik"), panel));
    inner->addSpacing(12);
    inner->addWidget(sifre_ed_);
    inner->addSpacing(8);
    inner->addWidget(keypad_);

    auto *page = new QVBoxLayout(this);
    page->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(panel);
    row->addStretch(1);
    page->addLayout(row);
    page->addStretch(1);
    page->addWidget(
        label(QStringLiteral("Terminal: %1").arg(terminal_), QStringLiteral("lblpcadi"), this));
    resize(1024, 768);

    if (companions == Companions::Start)
        startCompanions(programDir);
}

void login_frm::setAlertTimeout(int ms) {
    alertTimer_->setInterval(ms);
}

int login_frm::alertTimeout() const {
    return alertTimer_->interval();
}

QWidget *login_frm::buildAlert() {
    // A window of its own, so it sits at the corner of the screen, not of this screen;
    // it never takes the focus from the code entry.
    auto *alert = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    alert->setObjectName(QStringLiteral("alert"));
    alert->setAttribute(Qt::WA_ShowWithoutActivating);
    alert->setAttribute(Qt::WA_StyledBackground);
    alert->setStyleSheet(QLatin1String(alertStyle));
    auto *layout = new QVBoxLayout(alert);
    layout->setContentsMargins(0, 0, 0, 0);
    alertText_ = new QLabel(alert);
    alertText_->setObjectName(QStringLiteral("lblAlert"));
    alertText_->setAlignment(Qt::AlignCenter);
    layout->addWidget(alertText_);
    return alert;
}

void login_frm::showAlert(const QString &text) {
    alertText_->setText(text);
    alert_->adjustSize();
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (where) {
        const QRect area = where->availableGeometry();
        const int margin = 24;
        alert_->move(area.right() - alert_->width() - margin,
                     area.bottom() - alert_->height() - margin);
    }
    alert_->show();
    alertTimer_->start();
}

void login_frm::hideAlert() {
    alertTimer_->stop();
    alert_->hide();
}

void login_frm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setWindowTitle(QStringLiteral("Please Enter Your Password"));
    sifre_ed_->setFocus();
}

void login_frm::btnBirClick(const QString &key) {
    sifre_ed_->setText(keypadPress(sifre_ed_->text(), key, loginRules));
}

void login_frm::btnGeriAlClick() {
    sifre_ed_->setText(keypadBackspace(sifre_ed_->text()));
}

void login_frm::btnSilClick() {
    sifre_ed_->setText(QStringLiteral("0"));
}

void login_frm::btnGirisClick() {
    guarded(this, [this] {
        const Outcome<LoginSession> outcome = login(db_, terminal_, sifre_ed_->text());
        sifre_ed_->clear();
        if (!outcome.ok()) {
            showAlert(outcome.refusal->text());
            sifre_ed_->setFocus();
            return;
        }
        probeSerialPorts(db_);
        hideAlert();
        emit loggedIn(outcome.value->cashier, outcome.value->hall);
        hide();
    });
}

void login_frm::btnIptalClick() {
    hideAlert();
    emit quitRequested();
    QApplication::quit();
}

} // namespace kavrano::app
