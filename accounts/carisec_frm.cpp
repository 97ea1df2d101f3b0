/*
 * Lets the user pick a customer account or a hotel room and hands the pick back as a
 * CustomerChoice. run() opens the screen, showEvent() empties the old choice and reads the opening
 * lists, and typing in either field replaces the account list through search() and showAccounts().
 * Each way of choosing sets choice_ first and then calls accept(), so a screen closed with
 * reject() returns the empty choice. shown_ and roomList_ run parallel to the card lists: a card's
 * row is the index of its record, so records and cards must be refilled together.
 */
#include "accounts/carisec_frm.h"

#include "accounts/account_cards.h"
#include "accounts/koda_sec_frm.h"
#include "common/widgets/screen_keyboard.h"
#include "accounts/yenimusteri_frm.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kavrano::accounts {

namespace {

QListWidget *cardList(const QString &name, QWidget *parent) {
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    // Icon mode lets the user drag items about by default; Static holds the cards in their places.
    list->setMovement(QListView::Static);
    list->setUniformItemSizes(true);
    list->setWordWrap(true);
    list->setSpacing(6);
    QFont font = list->font();
    font.setPointSize(12);
    list->setFont(font);
    // Room for the five lines of a card at the list's own font.
    const QFontMetrics metrics(font);
    // One size serves each card: as wide as the sample limit line plus 24 pixels, and as high as
    // five text lines plus 24. With a line spacing of 20 the height is 5 * 20 + 24 = 124 pixels.
    list->setGridSize(
        QSize(metrics.horizontalAdvance(QStringLiteral("Üst Limit: 000.000,00")) + 24,
              metrics.lineSpacing() * 5 + 24));
    return list;
}

QString cardText(const AccountSummary &a) {
    return QStringList{a.hesadi, QStringLiteral("Grup: ") + a.grup,
                       QStringLiteral("A.İnd.: ") + a.autoInd.amountText(),
                       QStringLiteral("Üst Limit: ") + a.ustlimit.amountText(),
                       QStringLiteral("Bakiye: ") + a.bakiye.amountText()}
        .join(QLatin1Char('\n'));
}

} // namespace

carisec_frm::carisec_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), keyboard_(new ScreenKeyboard(this)),
      pages_(new QTabWidget(this)), name_(new QLineEdit(this)), code_(new QLineEdit(this)),
      cards_(cardList(QStringLiteral("kartlar"), this)),
      rooms_(cardList(QStringLiteral("odalar"), this)) {
    setObjectName(QStringLiteral("carisec_frm"));
    theme::markFullScreen(this);
    setWindowTitle(QStringLiteral("Müşteri Seçimi"));

    QFont big = name_->font();
    big.setPointSize(14);
    for (auto [edit, objectName, caption] :
         {std::tuple{name_, "edUnvan", "Cari Ünvan"}, std::tuple{code_, "edKod", "Cari Kodu"}}) {
        edit->setObjectName(QLatin1String(objectName));
        edit->setPlaceholderText(QString::fromUtf8(caption));
        edit->setMinimumHeight(48);
        edit->setFont(big);
        keyboard_->attach(edit);
    }
    // textChanged also fires when code sets the text, which is why showEvent() blocks it. The two
    // fields are not combined: the one changed last decides the list.
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString &text) { search(SearchField::Name, text); });
    connect(code_, &QLineEdit::textChanged, this,
            [this](const QString &text) { search(SearchField::Code, text); });

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Cari Ünvan"), this), 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Cari Kodu"), this), 0, 2);
    fields->addWidget(code_, 0, 3);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(3, 1);

    // The alphabet in two rows: one row of 29 touch keys is wider than a small terminal.
    auto *bar = new QGridLayout;
    bar->setSpacing(2);
    const QString letters = alphabetBarLetters();
    // Rounded up, so the first row takes the odd letter: 29 letters give (29 + 1) / 2 = 15 per
    // row, and the letter at index 15 starts the second row.
    const int perRow = int((letters.size() + 1) / 2);
    for (int i = 0; i < letters.size(); ++i) {
        const QChar letter = letters.at(i);
        QPushButton *b = touchButton(QString(letter), this, 48);
        b->setObjectName(QStringLiteral("harf_") + letter);
        connect(b, &QPushButton::clicked, this, [this, letter] { jump(letter); });
        bar->addWidget(b, i / perRow, i % perRow);
    }

    auto *accountsPage = new QWidget(this);
    auto *accountsLayout = new QVBoxLayout(accountsPage);
    accountsLayout->addLayout(bar);
    accountsLayout->addWidget(cards_, 1);
    pages_->setObjectName(QStringLiteral("sayfalar"));
    pages_->addTab(accountsPage, QStringLiteral("Cari"));
    pages_->addTab(rooms_, QStringLiteral("Rooms"));
    connect(cards_, &QListWidget::itemDoubleClicked, this, [this] { SecClick(); });
    connect(rooms_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { roomChosen(rooms_->row(item)); });

    auto *buttons = new QHBoxLayout;
    const std::tuple<const char *, const char *, void (carisec_frm::*)()> actions[] = {
        {"btnSec", "&Seç", &carisec_frm::SecClick},
        {"btnOdaSec", "Oda Seç", &carisec_frm::OdaSecClick},
        {"btnYeniMusteri", "&Yeni Müşteri", &carisec_frm::YeniMusteriClick},
        {"btnBAGuncelle", "B/A Güncelle", &carisec_frm::BAGuncelleClick},
        {"btnCariIptal", "Cari Iptal", &carisec_frm::CariIptalClick},
        {"btnKapat", "&Kapat", nullptr},
    };
    for (const auto &[objectName, caption, handler] : actions) {
        QPushButton *b = touchButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(objectName));
        b->setAutoDefault(false);
        // The entry without a handler is the close button. The copy h is captured because a lambda
        // cannot capture a structured binding itself before C++20.
        if (handler)
            connect(b, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
        else
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
}

CustomerChoice carisec_frm::run() {
    exec();
    return choice_;
}

CustomerChoice carisec_frm::choose(Session &session, QWidget *parent) {
    carisec_frm form(session, parent);
    return form.run();
}

void carisec_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; resetting then would throw away the user's search.
    if (event->spontaneous())
        return;
    choice_ = {};
    {
        // Without the blockers, clearing a filled field would start a search of its own before the
        // opening list is read.
        const QSignalBlocker a(name_), b(code_);
        name_->clear();
        code_->clear();
    }
    pages_->setCurrentIndex(0);
    lastText_.clear();
    guarded(this, [this] {
        showAccounts(openingList(session_.db()));
        roomList_ = readRooms(session_.db());
        rooms_->clear();
        for (const Room &r : roomList_)
            rooms_->addItem(
                QStringList{r.odano, r.musteriadi, r.pansiyon + QLatin1Char(' ') + r.uyruk}.join(
                    QLatin1Char('\n')));
    });
}

void carisec_frm::search(SearchField field, const QString &typed) {
    lastField_ = field;
    lastText_ = typed;
    guarded(this, [&] { showAccounts(searchAccounts(session_.db(), field, typed)); });
}

void carisec_frm::showAccounts(QList<AccountSummary> accounts) {
    shown_ = std::move(accounts);
    cards_->clear();
    for (const AccountSummary &a : shown_)
        cards_->addItem(cardText(a));
    // The first card is made current so that Seç works without a tap; an empty list keeps row -1,
    // which SecClick() turns away.
    if (!shown_.isEmpty())
        cards_->setCurrentRow(0);
}

void carisec_frm::jump(QChar letter) {
    const int at = alphabetJump(shown_, letter);
    // Negative means that no account fits the letter, and the list stays where it is. A jump only
    // selects and scrolls; it does not filter.
    if (at < 0)
        return;
    cards_->setCurrentRow(at);
    cards_->scrollToItem(cards_->item(at), QAbstractItemView::PositionAtTop);
}

void carisec_frm::SecClick() {
    if (pages_->currentIndex() == 1) {
        roomChosen(rooms_->currentRow());
        return;
    }
    const int row = cards_->currentRow();
    if (row < 0 || row >= shown_.size())
        return;
    const AccountSummary &account = shown_.at(row);
    guarded(this, [&] {
        // A refusal is shown and the screen stays open with choice_ still empty. Otherwise the
        // choice carries the account's name, not its number.
        if (const std::optional<Refusal> refusal = wristbandRefusal(session_.db(), account.hesno)) {
            TaskDialog::ask(*refusal, this);
            return;
        }
        choice_ = {CustomerChoice::Kind::Account, account.hesadi};
        accept();
    });
}

// Serves both the double click and Seç on the room page; the row is -1 when no room is current.
void carisec_frm::roomChosen(int row) {
    if (row < 0 || row >= roomList_.size())
        return;
    choice_ = {CustomerChoice::Kind::Room, roomList_.at(row).odano};
    accept();
}

QString carisec_frm::roomListFile() const {
    return roomListFile_.isEmpty()
               ? QDir(session_.programDir()).absoluteFilePath(QStringLiteral("mlist.txt"))
               : roomListFile_;
}

void carisec_frm::OdaSecClick() {
    keyboard_->hide();
    koda_sec_frm rooms(this);
    rooms.setRoomListFile(roomListFile());
    if (rooms.exec() != QDialog::Accepted)
        return;
    // The room's text becomes the table's account as a chosen account's name does.
    choice_ = {CustomerChoice::Kind::Account, rooms.chosen()};
    accept();
}

void carisec_frm::YeniMusteriClick() {
    keyboard_->hide();
    // The last search is repeated instead of adding a card by hand, so the new customer appears
    // only if that search finds it.
    if (yenimusteri_frm::add(session_, this))
        search(lastField_, lastText_);
}

void carisec_frm::BAGuncelleClick() {
    keyboard_->hide();
    if (TaskDialog::ask(balanceUpdateQuestion(), this, 1) != 0)
        return;
    guarded(this, [this] {
        recomputeBalances(session_.db());
        // The cards hold copies of the old balances, so the same search is read again.
        showAccounts(searchAccounts(session_.db(), lastField_, lastText_));
    });
}

void carisec_frm::CariIptalClick() {
    keyboard_->hide();
    // The kind alone tells the caller that the account is to be removed, so the name stays empty.
    choice_ = {CustomerChoice::Kind::Removed, QString()};
    accept();
}

} // namespace kavrano::accounts
