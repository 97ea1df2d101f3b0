/*
 * Edits the account cards and their bank details in tables that save row by row, charts the
 * accounts and prints the table on view. cards_ feeds two tabs with different columns of the same
 * rows, while banks_ holds the details of the current card and is reloaded when that card changes.
 * EditableRows uses the post and remove handlers set in the constructor, which pass a row to the
 * database and can hand a refusal back. commitAll() must succeed before a tab change, closing,
 * printing, recomputing or the monthly charge goes ahead, so these start from committed rows.
 */
#include "accounts/caritanim_frm.h"

#include "accounts/account_chart.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kavrano::accounts {

namespace {

using Column = EditableRows::Column;

// Each column is put at its enum position, so the order of these lines has no effect, and
// addPage(), fillCard() and cardOf() use the same names. Amount columns are filled with
// amountText() and Number columns with figureText(); of the two, cardOf() reads back only the
// Number columns.
QList<Column> cardColumns() {
    QList<Column> c(caritanim_frm::CardColumnCount);
    const auto text = [](const char *caption, int width) {
        return Column{QString::fromUtf8(caption), Column::Text, width, false, {}};
    };
    const auto of = [](const char *caption, Column::Kind kind, bool readOnly = false) {
        return Column{QString::fromUtf8(caption), kind, 0, readOnly, {}};
    };
    c[caritanim_frm::HESNO] = Column{QStringLiteral("Hesap No"), Column::Text, 20, true, {}};
    c[caritanim_frm::Muhasebekodu] = text("Muhasebe Kodu", 20);
    c[caritanim_frm::HESADI] = text("Hesap Adı", 80);
    // The choices are still empty here; reload() fills them with the current groups.
    c[caritanim_frm::Grup] = of("Grup", Column::Choice);
    c[caritanim_frm::Telefon] = text("Telefon", 20);
    c[caritanim_frm::Fax] = text("Fax", 20);
    c[caritanim_frm::Verda] = text("Ver. Dai.", 20);
    c[caritanim_frm::Verno] = text("Ver. No", 20);
    c[caritanim_frm::Aktif] = of("Aktif", Column::Check);
    c[caritanim_frm::Maas] = of("Tutar", Column::Number);
    c[caritanim_frm::Borclandirma] = Column{QStringLiteral("B/A"),
                                            Column::Choice,
                                            1,
                                            false,
                                            {QStringLiteral("B"), QStringLiteral("A")}};
    c[caritanim_frm::Mail] = text("mail", 100);
    c[caritanim_frm::Adres] = text("Adres", 250);
    c[caritanim_frm::Bastar] = of("Kayıt Tarihi", Column::Date);
    c[caritanim_frm::Borc] = of("Borc", Column::Amount);
    c[caritanim_frm::Alacak] = of("Alacak", Column::Amount);
    c[caritanim_frm::Bakiye] = of("Bakiye", Column::Amount);
    c[caritanim_frm::Ustlimit] = of("Kredi Limiti", Column::Number);
    c[caritanim_frm::Usedkredi] = of("Kull.Kredi", Column::Amount);
    c[caritanim_frm::GarsonMaxodenmez] = of("Limitsiz", Column::Number);
    c[caritanim_frm::GarsonMaxodenmez1] = of("Lmitsiz Kullanım", Column::Amount);
    c[caritanim_frm::Fandbind] = of("Yiyecek Icecek Ind", Column::Check);
    c[caritanim_frm::Ice] = of("Icecek", Column::Number);
    c[caritanim_frm::Yiye] = of("Yiyecek", Column::Number);
    c[caritanim_frm::AutoInd] = of("Indirim", Column::Number);
    return c;
}

QList<Column> bankColumns() {
    QList<Column> c(caritanim_frm::BankColumnCount);
    const auto text = [](const char *caption, int width) {
        return Column{QString::fromUtf8(caption), Column::Text, width, false, {}};
    };
    c[caritanim_frm::Banka] = text("Banka Adı", 50);
    c[caritanim_frm::Il] = text("İl", 50);
    c[caritanim_frm::Sube] = text("Şube Kodu", 50);
    c[caritanim_frm::Hesapkodu] = text("Hesap Kodu", 50);
    c[caritanim_frm::Iban] = text("iban", 50);
    c[caritanim_frm::Ack] = text("Not", 200);
    return c;
}

// A figure typed in a cell; an empty cell has none.
std::optional<Decimal> figure(const QString &text) {
    // Blank means no figure, not zero; cardOf() decides for each field which of the two to store.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return Decimal::parse(text);
}

QString figureText(const Decimal &value) {
    return value.plainText(QLocale());
}

} // namespace

caritanim_frm::caritanim_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), cards_(new EditableRows(cardColumns(), this)),
      banks_(new EditableRows(bankColumns(), this)), tabs_(new QTabWidget(this)),
      chart_(new AccountChart(this)), chartKind_(new QComboBox(this)) {
    setObjectName(QStringLiteral("caritanim_frm"));
    theme::markFullScreen(this);
    setWindowTitle(QStringLiteral("Cari Kartlar"));

    tabs_->setObjectName(QStringLiteral("sayfalar"));
    // The tab order is relied on by number: 0 cards, 1 bank details, 2 the Pos page, 3 the chart.
    // tabChanged() and YazdirClick() test these indexes, and cards_ has its views 0 and 1 on tabs
    // 0 and 2.
    tabs_->addTab(cards_->addPage(QStringLiteral("kartlar"),
                                  {Muhasebekodu, HESADI, Grup, Telefon, Fax, Verda, Verno, Aktif,
                                   Maas, Borclandirma, Mail, Adres, Bastar, Borc, Alacak, Bakiye}),
                  QStringLiteral("Cari Kartlar"));
    tabs_->addTab(banks_->addPage(QStringLiteral("banka"), {Banka, Il, Sube, Hesapkodu, Iban, Ack}),
                  QStringLiteral("Banka Bilgileri"));
    tabs_->addTab(cards_->addPage(QStringLiteral("pos"),
                                  {HESADI, Ustlimit, Usedkredi, GarsonMaxodenmez, GarsonMaxodenmez1,
                                   Fandbind, Ice, Yiye, AutoInd},
                                  {{HESADI, QStringLiteral("Müşteri Adı")}}, {HESADI}),
                  QStringLiteral("Pos Sistemi"));
    auto *chartPage = new QWidget(this);
    chartKind_->setObjectName(QStringLiteral("cmbDiyagram"));
    chartKind_->addItems({QStringLiteral("Pasta"), QStringLiteral("Sütun")});
    chartKind_->setMinimumHeight(44);
    connect(chartKind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        chart_->setKind(index == 1 ? AccountChart::Kind::Bar : AccountChart::Kind::Pie);
    });
    auto *chartTop = new QHBoxLayout;
    chartTop->addWidget(new QLabel(QStringLiteral("Diyagram"), chartPage));
    chartTop->addWidget(chartKind_);
    chartTop->addStretch();
    auto *chartLayout = new QVBoxLayout(chartPage);
    chartLayout->addLayout(chartTop);
    chartLayout->addWidget(chart_, 1);
    tabs_->addTab(chartPage, QStringLiteral("Grafik"));
    // Adding the first tab already emits currentChanged, so connecting earlier could run
    // tabChanged() before the handlers below are set.
    connect(tabs_, &QTabWidget::currentChanged, this, &caritanim_frm::tabChanged);

    cards_->post = [this](int row) { return postCard(row); };
    cards_->remove = [this](int row) { return deleteCard(session_.db(), cards_->key(row)); };
    banks_->post = [this](int row) { return postBank(row); };
    banks_->remove = [this](int row) -> std::optional<Refusal> {
        deleteBankDetail(session_.db(), banks_->key(row));
        return std::nullopt;
    };
    connect(cards_, &EditableRows::currentRowChanged, this, [this](int row) {
        // The pending bank line is saved while bankHesno_ still names the account it was typed
        // for; loadBankDetails() then clears the rows and changes that number. If commit() fails,
        // the bank rows are left as they are.
        if (banks_->commit())
            loadBankDetails(row);
    });

    auto *buttons = new QHBoxLayout;
    const std::tuple<const char *, const char *, void (caritanim_frm::*)()> actions[] = {
        {"btnCikis", "&Çıkış", nullptr},
        {"btnBAGuncelle", "b.a.Güncelle", &caritanim_frm::BAGuncelleClick},
        {"btnYazdir", "Yazdır", &caritanim_frm::YazdirClick},
        {"btnAylik", "Aylık Borçlandırma", &caritanim_frm::AylikBorclandirmaClick},
    };
    for (const auto &[objectName, caption, handler] : actions) {
        QPushButton *b = touchButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(objectName));
        b->setAutoDefault(false);
        if (handler)
            connect(b, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
        else
            connect(b, &QPushButton::clicked, this, &caritanim_frm::reject);
        buttons->addWidget(b);
    }
    buttons->insertStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
}

void caritanim_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    tabs_->setCurrentIndex(0);
    guarded(this, [this] { reload(); });
}

void caritanim_frm::reload() {
    const int current = cards_->currentRow();
    // The key, not the row, is remembered, because new cards can shift the rows. With keys 5, 8, 9
    // and 8 current, a reload that gives 3, 5, 8, 9 selects row 2. If the key is gone, the first
    // row is taken; with no cards at all, -1.
    const qint64 currentKey = current >= 0 ? cards_->key(current) : 0;
    const QList<AccountCard> cards = readCards(session_.db());
    // Both reads come before clear(), so if one throws, the old rows stay on the screen.
    cards_->setChoices(Grup, accountGroups(session_.db()));
    cards_->clear();
    int select = cards.isEmpty() ? -1 : 0;
    for (const AccountCard &card : cards) {
        const int row = cards_->appendRow(card.id);
        fillCard(row, card);
        if (card.id == currentKey)
            select = row;
    }
    cards_->finishLoading();
    cards_->selectRow(select);
    loadBankDetails(select);
}

void caritanim_frm::fillCard(int row, const AccountCard &c) {
    cards_->setKey(row, c.id);
    const std::pair<int, QString> texts[] = {
        {HESNO, c.hesno},
        {Muhasebekodu, c.muhasebekodu},
        {HESADI, c.hesadi},
        {Grup, c.grup},
        {Telefon, c.telefon},
        {Fax, c.fax},
        {Verda, c.verda},
        {Verno, c.verno},
        {Maas, figureText(c.maas)},
        {Borclandirma, c.borclandirma},
        {Mail, c.mail},
        {Adres, c.adres},
        {Borc, c.borc.amountText()},
        {Alacak, c.alacak.amountText()},
        {Bakiye, c.bakiye.amountText()},
        {Ustlimit, c.ustlimit ? figureText(*c.ustlimit) : QString()},
        {Usedkredi, c.usedkredi.amountText()},
        {GarsonMaxodenmez, figureText(c.garsonMaxOdenmez)},
        {GarsonMaxodenmez1, c.garsonMaxOdenmez1.amountText()},
        {Ice, figureText(c.ice)},
        {Yiye, figureText(c.yiye)},
        {AutoInd, figureText(c.autoInd)},
    };
    for (const auto &[column, text] : texts)
        cards_->setText(row, column, text);
    cards_->setCheck(row, Aktif, c.aktif);
    cards_->setCheck(row, Fandbind, c.fandbind);
    cards_->setDate(row, Bastar, c.bastar.date());
}

// Borc, Alacak, Bakiye, Usedkredi and GarsonMaxodenmez1 are not read back, so the card returned
// here holds defaults in those fields and must not be taken for a full copy of the row.
AccountCard caritanim_frm::cardOf(int row) const {
    AccountCard c;
    c.id = cards_->key(row);
    c.hesno = cards_->text(row, HESNO);
    c.muhasebekodu = cards_->text(row, Muhasebekodu);
    c.hesadi = cards_->text(row, HESADI);
    c.grup = cards_->text(row, Grup);
    c.telefon = cards_->text(row, Telefon);
    c.fax = cards_->text(row, Fax);
    c.verda = cards_->text(row, Verda);
    c.verno = cards_->text(row, Verno);
    // check() can also tell that a box has no state, and Aktif keeps that; Fandbind below counts
    // it as unticked.
    c.aktif = cards_->check(row, Aktif);
    c.maas = figure(cards_->text(row, Maas)).value_or(Decimal());
    c.borclandirma = cards_->text(row, Borclandirma);
    c.mail = cards_->text(row, Mail);
    c.adres = cards_->text(row, Adres);
    const QDate start = cards_->date(row, Bastar);
    // An invalid date leaves bastar unset; a valid one becomes the start of that day, since the
    // cell has no time.
    if (start.isValid())
        c.bastar = start.startOfDay();
    // The limit alone stays without a value when its cell is blank; the other figures become 0.
    c.ustlimit = figure(cards_->text(row, Ustlimit));
    c.garsonMaxOdenmez = figure(cards_->text(row, GarsonMaxodenmez)).value_or(Decimal());
    c.fandbind = cards_->check(row, Fandbind).value_or(false);
    c.ice = figure(cards_->text(row, Ice)).value_or(Decimal());
    c.yiye = figure(cards_->text(row, Yiye)).value_or(Decimal());
    c.autoInd = figure(cards_->text(row, AutoInd)).value_or(Decimal());
    return c;
}

std::optional<Refusal> caritanim_frm::postCard(int row) {
    const Outcome<AccountCard> saved = saveCard(session_.db(), cardOf(row));
    if (!saved.ok())
        return saved.refusal;
    // The cells are refilled from the card as saved, which also gives a new line its key and
    // account number.
    fillCard(row, *saved.value);
    return std::nullopt;
}

void caritanim_frm::loadBankDetails(int cardRow) {
    banks_->clear();
    // The tests run left to right, so row -1 (no card) does not reach the table. A new line or a
    // key of 0 has no stored account yet to which bank details could belong.
    const bool saved = cardRow >= 0 && !cards_->isNewLine(cardRow) && cards_->key(cardRow) != 0;
    bankHesno_ = saved ? cards_->text(cardRow, HESNO) : QString();
    if (saved) {
        guarded(this, [this] {
            for (const BankDetail &b : readBankDetails(session_.db(), bankHesno_)) {
                const int row = banks_->appendRow(b.id);
                for (const auto &[column, text] :
                     {std::pair{int(Banka), b.banka}, std::pair{int(Il), b.il},
                      std::pair{int(Sube), b.sube}, std::pair{int(Hesapkodu), b.hesapkodu},
                      std::pair{int(Iban), b.iban}, std::pair{int(Ack), b.ack}})
                    banks_->setText(row, column, text);
            }
        });
    }
    banks_->finishLoading();
    // Bank details belong to a saved account.
    banks_->view(0)->setEnabled(saved);
    banks_->deleteButton(0)->setEnabled(saved);
}

std::optional<Refusal> caritanim_frm::postBank(int row) {
    BankDetail b;
    b.id = banks_->key(row);
    // Taken from the loaded account, not from the current card, which may already be another one
    // when a row change triggers the save.
    b.hesno = bankHesno_;
    b.banka = banks_->text(row, Banka);
    b.il = banks_->text(row, Il);
    b.sube = banks_->text(row, Sube);
    b.hesapkodu = banks_->text(row, Hesapkodu);
    b.iban = banks_->text(row, Iban);
    b.ack = banks_->text(row, Ack);
    // The returned id is kept in the row, so a later save or delete of this line refers to the
    // stored record.
    banks_->setKey(row, saveBankDetail(session_.db(), b).id);
    return std::nullopt;
}

// Cards come first, and a failed card save stops the chain, so the bank lines are not tried after
// it.
bool caritanim_frm::commitAll() {
    return cards_->commit() && banks_->commit();
}

void caritanim_frm::tabChanged(int index) {
    if (index == shownTab_)
        return;
    // The tab widget has already switched when this runs, so a failed save means going back. With
    // tab 0 shown and a card refused, a tap on tab 3 ends on tab 0 again and no chart is drawn.
    if (!commitAll()) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(shownTab_);
        return;
    }
    shownTab_ = index;
    if (index == 3)
        refreshChart();
}

void caritanim_frm::refreshChart() {
    QList<AccountChart::Point> points;
    for (int row = 0; row < cards_->rowCount(); ++row) {
        // Key 0 is a line not stored yet, and it stays out of the chart.
        if (cards_->key(row) == 0)
            continue;
        const AccountCard c = cardOf(row);
        // The totals come from the cells as shown ("#,##0.00").
        const auto shown = [&](int column) {
            // cardOf() leaves the totals out, so they are parsed from the cells; a text that
            // cannot be read counts as 0.
            return Decimal::fromLocaleText(cards_->text(row, column)).value_or(Decimal());
        };
        points.append({c.grup, c.hesadi, shown(Alacak), shown(Bakiye), shown(Borc)});
    }
    chart_->setPoints(points);
}

void caritanim_frm::reject() {
    // The Çıkış button, Escape and the window's close box all end up here; a row that cannot be
    // saved keeps the screen open.
    if (!commitAll())
        return;
    QDialog::reject();
}

void caritanim_frm::BAGuncelleClick() {
    // reload() drops the rows and reads them again, so an edit not yet saved would be lost.
    if (!commitAll())
        return;
    guarded(this, [this] {
        recomputeBalances(session_.db());
        reload();
    });
}

void caritanim_frm::YazdirClick() {
    if (!commitAll())
        return;
    // The grid of the page shown ("Cari Kartlar" from the chart page), as it is filtered and
    // sorted, in its visible columns.
    const int tab = tabs_->currentIndex();
    const QTableView *view = tab == 1   ? banks_->view(0)
                             : tab == 2 ? cards_->view(1)
                                        : cards_->view(0);
    const QAbstractItemModel *rows = view->model();
    QString html = QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" "
                                  "cellpadding=\"3\"><tr>")
                       .arg(tabs_->tabText(tab == 3 ? 0 : tab).toHtmlEscaped());
    QList<int> columns;
    for (int c = 0; c < rows->columnCount(); ++c)
        if (!view->isColumnHidden(c)) {
            columns << c;
            html += QStringLiteral("<th>%1</th>")
                        .arg(rows->headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
        }
    html += QStringLiteral("</tr>");
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QModelIndex first = rows->index(r, 0);
        if (EditableRows::isNewLine(first))
            continue;
        html += QStringLiteral("<tr>");
        for (int c : columns) {
            const QModelIndex cell = rows->index(r, c);
            // A cell with a check state prints as a tick or as nothing, a date as day, month and
            // year with dots, and anything else as displayed.
            QString text = cell.data().toString();
            if (cell.data(Qt::CheckStateRole).isValid())
                text = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("✓")
                                                                            : QString();
            else if (cell.data(Qt::EditRole).metaType().id() == QMetaType::QDate)
                text = cell.data(Qt::EditRole).toDate().toString(QStringLiteral("dd.MM.yyyy"));
            // Escaped so that a name such as "A & B <C>" prints as typed and does not break the
            // table.
            html += QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument document;
    document.setHtml(html);
    // When printGrid is set it takes the document over, and no PDF is written.
    if (printGrid) {
        printGrid(document);
        return;
    }
    // The file goes to the working directory under a fixed name, so each printout replaces the one
    // before.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("Cari Kartlar.pdf"));
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    document.print(&pdf);
    TaskDialog::ask({windowTitle(), QString(), path, QString(), {QStringLiteral("Tamam")}}, this);
}

void caritanim_frm::AylikBorclandirmaClick() {
    if (!commitAll())
        return;
    // Taken once, so that the question and the charge speak of the same day even if midnight
    // passes in between.
    const QDate today = QDate::currentDate();
    // Only answer 0 goes ahead; any other leaves the accounts uncharged.
    if (TaskDialog::ask(monthlyChargeQuestion(today), this, 1) != 0)
        return;
    guarded(this, [&] { monthlyCharge(session_.db(), today); });
}

} // namespace kavrano::accounts
