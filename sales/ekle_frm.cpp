/*
 * Takes an order for the session's hall and table: a group tile loads product tiles, a product
 * tile or code chooses goods, and the keypad, portion keys and extras shape the line that is
 * added. FormShow loads the settings, groups and unsent lines and clears earlier choices, so it
 * has to run before the screen is used for a table. Tiles, weighed goods, combined scans and the
 * Extra and Marş keys end in btnBtnEkleClick, while an ordinary code goes straight to
 * sales::addByQuickCode. The lists kept in members match the tiles and table rows by index, so
 * each pair is refilled together.
 */
#include "sales/ekle_frm.h"

#include "common/database.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "sales/main_screen_data.h"
#include "sales/oz_ekle_frm.h"
#include "voids/authorisation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSerialPort>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrano {

namespace {

// The header-wide resize mode has to come before the one for column 0, because it sets all
// sections and would undo the stretch. Column 0 then takes the spare width and the figures stay as
// narrow as their text. At least one caption is needed.
QTableWidget *makeList(const QStringList &captions, QWidget *parent) {
    auto *table = new QTableWidget(0, static_cast<int>(captions.size()), parent);
    table->setHorizontalHeaderLabels(captions);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    // Rows are touch targets, and grow for a second line.
    table->verticalHeader()->setMinimumSectionSize(42);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

QTableWidgetItem *cell(const QString &text, bool number = false) {
    auto *item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Collects at most 15 bytes from the scale. A port that does not open gives an empty reply, and a
// scale that falls silent gives whatever had arrived, so the caller has to check the reply before
// using it as a weight.
QByteArray readSerialScale(const QString &portName) {
    QSerialPort port(portName);
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadOnly))
        return {};
    // Wait in an event loop, so the screen keeps drawing while the scale answers.
    QByteArray reply;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&port, &QSerialPort::readyRead, &loop, [&] {
        // The 4 seconds limit the silence between chunks, not the whole reading, as each short
        // chunk starts the timer again. If 10 bytes come and then 8, the second read takes 5 of
        // them, the reply reaches 15 and the loop ends.
        reply += port.read(15 - reply.size());
        if (reply.size() >= 15)
            loop.quit();
        else
            timeout.start(4000);
    });
    timeout.start(4000);
    loop.exec();
    return reply;
}

} // namespace

// ---- Tiles -----------------------------------------------------------------------------------

OrderTile::OrderTile(QWidget *parent) : QAbstractButton(parent) {
    // A tile takes no focus, so a tap leaves the cursor in the code field and a scanner can go on
    // typing there.
    setFocusPolicy(Qt::NoFocus);
    // A click on a checkable button flips its state before clicked is emitted.
    // TilePager::setCurrent then sets the state again from the index, so a second tap on the
    // current tile leaves it marked.
    setCheckable(true);
    setAutoExclusive(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(110, 72);
}

// An invalid accent means a plain tile in the raised colour, and an empty badge means no pill and
// more room for the name. The group tiles pass a colour and no badge, the product tiles a price
// and no colour.
void OrderTile::setTile(const QString &name, const QString &badge, const QColor &accent) {
    setText(name);
    badge_ = badge;
    accent_ = accent;
    update();
}

void OrderTile::mouseDoubleClickEvent(QMouseEvent *event) {
    // Not passed on: the base class would press the tile again, and its release would be one
    // more click after the double tap.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    event->accept();
}

void OrderTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn centred on the path and is up to 4 pixels wide, so the inset of 2 keeps
    // its outer half inside the widget.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const bool hasAccent = accent_.isValid();
    QColor fill = hasAccent ? accent_ : theme::colour::raised();
    if (isDown())
        fill = fill.darker(130);
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    p.fillPath(path, fill);
    p.setPen(
        QPen(isChecked() ? theme::colour::selection() : fill.lighter(135), isChecked() ? 4 : 1.2));
    p.drawPath(path);

    QRectF textArea = r.adjusted(10, 6, -10, -6);
    // The badge is placed before the name because its size decides how much room the name gets.
    // The pill ends 6 pixels inside the right and bottom edges: with a text height of 16 it is 22
    // high and starts 28 above the bottom.
    if (!badge_.isEmpty()) {
        QFont bf = font();
        bf.setPointSizeF(font().pointSizeF() - 1);
        bf.setBold(true);
        p.setFont(bf);
        const QFontMetricsF fm(bf);
        const qreal w = fm.horizontalAdvance(badge_) + 18;
        const QRectF badgeRect(r.right() - w - 6, r.bottom() - fm.height() - 12, w,
                               fm.height() + 6);
        QPainterPath pill;
        pill.addRoundedRect(badgeRect, badgeRect.height() / 2, badgeRect.height() / 2);
        p.fillPath(pill, theme::colour::accent());
        p.setPen(theme::colour::background());
        p.drawText(badgeRect, Qt::AlignCenter, badge_);
        // The name has to wrap above the pill, or a long name would run through the price.
        textArea.setBottom(badgeRect.top() - 2);
    }
    QFont f = font();
    f.setPointSizeF(font().pointSizeF() + (hasAccent ? 1 : 0));
    f.setBold(true);
    p.setFont(f);
    p.setPen(theme::colour::text());
    p.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, text());
}

// One page of tiles in a grid, with the paging keys beside it. The number of rows is fixed here,
// while the columns can change with the settings. The grid is created without a parent and is
// taken over by the layout it is added to.
TilePager::TilePager(const QString &name, int rows, QWidget *parent)
    : QWidget(parent), rows_(rows), grid_(new QGridLayout) {
    setObjectName(name);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(6);
    layout->addLayout(grid_, 1);
    auto *keys = new QVBoxLayout;
    previous_ = touchButton(QStringLiteral("▲"), this, 56);
    previous_->setObjectName(name + QStringLiteral("Onceki"));
    next_ = touchButton(QStringLiteral("▼"), this, 56);
    next_->setObjectName(name + QStringLiteral("Sonraki"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    theme::setRole(pageLabel_, theme::Role::Caption);
    pageLabel_->setAlignment(Qt::AlignCenter);
    keys->addWidget(previous_, 1);
    keys->addWidget(pageLabel_);
    keys->addWidget(next_, 1);
    layout->addLayout(keys);
    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
}

// The tiles get their places in setItems, so the column count has to be set before the items. The
// lower bound also protects the division by columns_ there: a setting of 0 becomes 1, and one of
// 14 becomes 10.
void TilePager::setColumns(int columns) {
    columns_ = qBound(1, columns, 10);
}

// Replaces the list, drops the selection and goes back to the first page. Tiles are deleted or
// created just until one page is filled; an empty list is allowed and leaves the tiles hidden.
void TilePager::setItems(const QList<Item> &items) {
    items_ = items;
    current_ = -1;
    // The grid keeps one page of tiles and only changes their texts when paging.
    while (tiles_.size() > perPage())
        delete tiles_.takeLast();
    while (tiles_.size() < perPage()) {
        auto *tile = new OrderTile(this);
        const int slot = static_cast<int>(tiles_.size());
        // The slot is fixed when the tile is made, but the index is worked out at the tap, so one
        // connection serves whichever page is showing. With 8 tiles a page, slot 3 on the third
        // page (page_ 2) is item 19. The mark is set before the signal, so a handler may still
        // clear it.
        connect(tile, &OrderTile::clicked, this, [this, slot] {
            const int index = page_ * perPage() + slot;
            setCurrent(index);
            emit tileClicked(index);
        });
        connect(tile, &OrderTile::doubleClicked, this,
                [this, slot] { emit tileDoubleClicked(page_ * perPage() + slot); });
        tiles_.append(tile);
    }
    // Adding a tile that is already in the grid moves it, which reused tiles need when the column
    // count has changed. Tile 7 sits in row 1, column 2 with five columns, and in row 1, column 3
    // with four.
    for (int i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_.at(i), i / columns_, i % columns_);
    for (int r = 0; r < rows_; ++r)
        grid_->setRowStretch(r, 1);
    for (int c = 0; c < columns_; ++c)
        grid_->setColumnStretch(c, 1);
    showPage(0);
}

// Rounds up, so 17 items at 8 a page make 3 pages. An empty list still counts as one page, which
// keeps the upper bound in showPage from falling below 0.
int TilePager::pageCount() const {
    return qMax(1, static_cast<int>((items_.size() + perPage() - 1) / perPage()));
}

// The index counts through the whole list, not the visible page. An index on another page marks no
// tile here until showPage reaches it, and -1 marks none at all.
void TilePager::setCurrent(int index) {
    current_ = index;
    for (int i = 0; i < tiles_.size(); ++i)
        tiles_.at(i)->setChecked(page_ * perPage() + i == current_);
}

void TilePager::showPage(int page) {
    // The paging keys pass page_ - 1 and page_ + 1 unchecked and rely on this clamp to stay within
    // the list.
    page_ = qBound(0, page, pageCount() - 1);
    for (int i = 0; i < tiles_.size(); ++i) {
        const int index = page_ * perPage() + i;
        OrderTile *tile = tiles_.at(i);
        if (index < items_.size()) {
            const Item &item = items_.at(index);
            tile->setTile(item.name, item.badge, item.accent);
            tile->setVisible(true);
        } else {
            tile->setTile(QString(), QString(), QColor());
            // An empty slot keeps its place, so the grid does not jump between pages.
            tile->setVisible(false);
        }
        // Tiles are reused between pages, so the mark is set again from the item's index;
        // otherwise it would stay on the same slot when the page turns.
        tile->setChecked(index == current_);
    }
    const bool paged = pageCount() > 1;
    previous_->setVisible(paged);
    next_->setVisible(paged);
    pageLabel_->setVisible(paged);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ < pageCount() - 1);
    pageLabel_->setText(QStringLiteral("%1/%2").arg(page_ + 1).arg(pageCount()));
}

// ---- The screen ----------------------------------------------------------------------------

ekle_frm::ekle_frm(Session &session, anamenu_frm::Prompt prompt, QWidget *parent)
    : QDialog(parent), session_(session), prompt_(std::move(prompt)) {
    setObjectName(QStringLiteral("ekle_frm"));
    theme::markFullScreen(this);
    setWindowTitle(QStringLiteral("Ürün Ekle"));
    setModal(true);
    // h_kodClick reads the scale through this member, so putting another function here changes the
    // source of the weight. An empty function counts as a scale that gave no reply.
    readScale = readSerialScale;

    auto *root = new QVBoxLayout(this);
    root->setSpacing(8);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lblBaslik"));
    theme::setRole(title_, theme::Role::Title);
    root->addWidget(title_);

    auto *body = new QHBoxLayout;
    body->setSpacing(10);
    root->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);

    groupTiles_ = new TilePager(QStringLiteral("grupTiles"), 2, this);
    productTiles_ = new TilePager(QStringLiteral("urunTiles"), 4, this);
    left->addWidget(groupTiles_, 2);
    left->addWidget(productTiles_, 5);
    connect(groupTiles_, &TilePager::tileClicked, this,
            [this](int i) { guarded(this, [this, i] { grupClick(i); }); });
    connect(productTiles_, &TilePager::tileClicked, this,
            [this](int i) { guarded(this, [this, i] { urunClick(i); }); });
    connect(productTiles_, &TilePager::tileDoubleClicked, this,
            [this](int i) { guarded(this, [this, i] { urunDoubleClick(i); }); });

    // The code entry and the two ways of adding, under the tiles they stand in for.
    auto *codeRow = new QHBoxLayout;
    QPushButton *barcode = touchButton(QStringLiteral("Barkod"), this, 52);
    barcode->setObjectName(QStringLiteral("lblbarkodmdj"));
    // Clearing and focusing together make sure the next scan starts in an empty field instead of
    // being joined to half-typed digits.
    connect(barcode, &QPushButton::clicked, this, [this] {
        h_kod_->clear();
        h_kod_->setFocus();
    });
    h_kod_ = new QLineEdit(this);
    h_kod_->setObjectName(QStringLiteral("h_kod"));
    h_kod_->setPlaceholderText(QStringLiteral("Kod / Barkod"));
    // textEdited reports what is typed but not what the program sets, so the clear() calls inside
    // h_kodChange do not start it again. Enter has its own connection because it forces the lookup
    // of a code that is still short.
    connect(h_kod_, &QLineEdit::textEdited, this,
            [this] { guarded(this, [this] { h_kodChange(false); }); });
    connect(h_kod_, &QLineEdit::returnPressed, this,
            [this] { guarded(this, [this] { h_kodChange(true); }); });
    tektek_ = new QCheckBox(QStringLiteral("1 Click"), this);
    tektek_->setObjectName(QStringLiteral("tektek"));
    tektek_->setFocusPolicy(Qt::NoFocus);
    teraziaktf_ = new QCheckBox(QStringLiteral("Terazi Aktif"), this);
    teraziaktf_->setObjectName(QStringLiteral("teraziaktf"));
    teraziaktf_->setFocusPolicy(Qt::NoFocus);
    codeRow->addWidget(barcode);
    codeRow->addWidget(h_kod_, 1);
    codeRow->addWidget(tektek_);
    codeRow->addWidget(teraziaktf_);
    left->addLayout(codeRow);

    // The chosen product, its price and the quantity.
    auto *productRow = new QHBoxLayout;
    edt_urun_ = new QLineEdit(this);
    edt_urun_->setObjectName(QStringLiteral("edt_urun"));
    edt_urun_->setReadOnly(true);
    edt_urun_->setFocusPolicy(Qt::NoFocus);
    edt_urun_->setPlaceholderText(QStringLiteral("Ürün"));
    fiy_ = new QLineEdit(this);
    fiy_->setObjectName(QStringLiteral("fiy"));
    fiy_->setReadOnly(true);
    fiy_->setFocusPolicy(Qt::NoFocus);
    fiy_->setAlignment(Qt::AlignRight);
    theme::setRole(fiy_, theme::Role::Figure);
    productRow->addWidget(edt_urun_, 3);
    productRow->addWidget(fiy_, 2);
    right->addLayout(productRow);

    auto *keys = new QGridLayout;
    keys->setSpacing(6);
    pnlSonuc_ = touchButton(QStringLiteral("0"), this, 56);
    pnlSonuc_->setObjectName(QStringLiteral("pnlSonuc"));
    theme::setRole(pnlSonuc_, theme::Role::Display);
    // The quantity display is itself a key: a touch on it is the way to start the number again,
    // since the keypad has no delete key.
    connect(pnlSonuc_, &QPushButton::clicked, this, [this] { setQuantity(QStringLiteral("0")); });
    keys->addWidget(pnlSonuc_, 0, 0, 1, 4);
    const char *digits[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", ".", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const QString key = QLatin1String(digits[r][c]);
            // The empty last entry makes no key; the point beside it spans two columns and fills
            // the gap.
            if (key.isEmpty())
                continue;
            QPushButton *b = touchButton(key, this, 48);
            b->setObjectName(QStringLiteral("btn_") + key);
            b->setProperty("key", true);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            connect(b, &QPushButton::clicked, this, [this, key] { digitKey(key); });
            keys->addWidget(b, r + 1, c, 1, key == QLatin1String(".") ? 2 : 1);
        }

    // Portions in the keypad's last column, level with the digits: "T" is the normal one.
    portions_ = new QButtonGroup(this);
    portions_->setExclusive(true);
    const struct {
        const char *caption, *name;
        sales::Portion portion;
    } portionKeys[] = {{"T", "btnT", sales::Portion::Normal},
                       {"D", "btnD", sales::Portion::Double},
                       {"1.5", "btn15", sales::Portion::OneAndHalf},
                       {"A", "btnA", sales::Portion::Reduced}};
    int portionRow = 1;
    for (const auto &k : portionKeys) {
        QPushButton *b = touchButton(QLatin1String(k.caption), this, 48);
        b->setObjectName(QLatin1String(k.name));
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // The enum value serves as the button's id, so portion() can turn the checked id straight
        // back into a sales::Portion.
        portions_->addButton(b, static_cast<int>(k.portion));
        keys->addWidget(b, portionRow++, 3);
    }
    portions_->button(static_cast<int>(sales::Portion::Normal))->setChecked(true);
    for (int c = 0; c < 4; ++c)
        keys->setColumnStretch(c, 1);
    right->addLayout(keys, 2);

    // The table's unsent items and the chosen product's extras share one place.
    panels_ = new QTabWidget(this);
    panels_->setObjectName(QStringLiteral("panels"));
    auto *unsentPage = new QWidget(this);
    auto *unsentLayout = new QVBoxLayout(unsentPage);
    unsentLayout->setContentsMargins(4, 4, 4, 4);
    sonEklenenler_ = makeList({QStringLiteral("Ürün Adı"), QStringLiteral("Adet"),
                               QStringLiteral("Tutar")},
                              unsentPage);
    sonEklenenler_->setObjectName(QStringLiteral("sonEklenenler"));
    // A double tap takes the whole line away without asking. The "Sil" key passes false instead,
    // so removeUnsent asks how many unless the quantity is exactly 1.
    connect(sonEklenenler_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { guarded(this, [this, row] { removeUnsent(row, true); }); });
    unsentLayout->addWidget(sonEklenenler_, 1);
    auto *unsentFoot = new QHBoxLayout;
    auto *totalCaption = new QLabel(QStringLiteral("Masa Toplamı"), unsentPage);
    theme::setRole(totalCaption, theme::Role::Caption);
    tableTotal_ = new QLabel(unsentPage);
    tableTotal_->setObjectName(QStringLiteral("masaToplam"));
    theme::setRole(tableTotal_, theme::Role::Figure);
    QPushButton *remove = touchButton(QStringLiteral("Sil"), unsentPage, 52);
    remove->setObjectName(QStringLiteral("AdvSmoothToggleButton1"));
    theme::setRole(remove, theme::Role::Danger);
    connect(remove, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { removeUnsent(sonEklenenler_->currentRow(), false); });
    });
    unsentFoot->addWidget(totalCaption);
    unsentFoot->addWidget(tableTotal_);
    unsentFoot->addStretch(1);
    unsentFoot->addWidget(remove, 1);
    unsentLayout->addLayout(unsentFoot);
    panels_->addTab(unsentPage, QStringLiteral("Son Eklenenler"));

    urunExtra_ =
        makeList({QStringLiteral("Detay"), QStringLiteral("Fiyat"), QStringLiteral("Seç")}, this);
    urunExtra_->setObjectName(QStringLiteral("urunExtra"));
    // A touch anywhere on a row ticks or unticks it.
    connect(urunExtra_, &QTableWidget::cellClicked, this, [this](int row, int) {
        QTableWidgetItem *tick = urunExtra_->item(row, 2);
        tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    panels_->addTab(urunExtra_, QStringLiteral("Ürün Extra"));
    right->addWidget(panels_, 3);

    // The actions across the foot of the screen. "ZAYI" destroys stock: it stands apart, at
    // the far end, so that a hurried "Gönder" never lands on it.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    const struct {
        const char *caption, *name;
        void (ekle_frm::*handler)();
        theme::Role role;
    } buttons[] = {{"Ekle", "btnBtnEkle", &ekle_frm::btnBtnEkleClick, theme::Role::Accent},
                   {"Extra", "btn3", &ekle_frm::btn3Click, theme::Role::Normal},
                   {"Marş", "btn1", &ekle_frm::btn1Click, theme::Role::Normal},
                   {"Gönder", "btn4", &ekle_frm::btn4Click, theme::Role::Send},
                   {"Kaydet", "btn5", &ekle_frm::btn5Click, theme::Role::Normal},
                   {"Beklet", "btn6", &ekle_frm::btn6Click, theme::Role::Normal},
                   {"ZAYI", "btn2", &ekle_frm::btn2Click, theme::Role::Danger}};
    for (const auto &b : buttons) {
        QPushButton *button = touchButton(QString::fromUtf8(b.caption), this, 64);
        button->setObjectName(QLatin1String(b.name));
        theme::setRole(button, b.role);
        if (b.role == theme::Role::Accent)
            theme::setBig(button);
        // The handler is copied because buttons[] is local to the constructor, while the connected
        // lambda runs long after it has ended.
        const auto handler = b.handler;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); });
        if (b.role == theme::Role::Danger)
            actions->addStretch(1);
        actions->addWidget(button, b.role == theme::Role::Accent ? 3 : 2);
    }
    root->addLayout(actions);

    // Built once and reused: prepare() loads it for a group and product before each exec().
    extrasScreen_ = new oz_ekle_frm(session_, prompt_, this);
}

void ekle_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    h_kod_->setFocus();
}

// Starts the screen afresh for the session's current hall and table. The settings are read first
// because the column counts, the two check boxes and the scale port come from them.
void ekle_frm::FormShow() {
    const QSqlDatabase db = session_.db();
    const QString hall = session_.hall();
    const QString table = session_.table();
    settings_ = sales::readOrderEntrySettings(db, session_.terminal(), hall);
    scaleLayout_ = sales::readScaleLayout(db);
    // Weighing starts switched on where a scale port is set. The box can still be changed by hand,
    // and urunClick goes by the box and not by the port.
    teraziaktf_->setChecked(!settings_.scalePort.isEmpty());
    tektek_->setChecked(settings_.oneClick);
    // Handed to sales::addProduct with each add, next to the time of the add itself.
    shownAt_ = QDateTime::currentDateTime();

    groups_ = sales::groupsOf(db, hall);
    QList<TilePager::Item> items;
    for (int i = 0; i < groups_.size(); ++i)
        items.append({groups_.at(i).group, QString(), theme::colour::groupTile(i)});
    groupTiles_->setColumns(settings_.groupColumns);
    groupTiles_->setItems(items);
    productTiles_->setColumns(settings_.productColumns);
    // The products go together with their tiles, so no tap can point into the list of the group
    // shown before.
    products_.clear();
    productTiles_->setItems({});
    group_.clear();
    product_ = {};
    pendingExtras_.reset();
    extraRows_.clear();
    fillExtras({});
    setQuantity(QStringLiteral("0"));
    h_kod_->clear();
    edt_urun_->clear();
    fiy_->clear();

    const TableStatus status = readTableStatus(db, hall, table);
    // A waiter set for this order is named in the caption ahead of the one the table's status
    // holds.
    const QString waiter =
        session_.orderWaiter().isEmpty() ? status.waiter : session_.orderWaiter();
    const QString caption = QStringLiteral("Ürün Ekle Masa No:..") + table +
                            QStringLiteral(" Masa Adı:..") + sales::tableName(db, hall, table) +
                            QStringLiteral("  Garson:..") + waiter;
    setWindowTitle(caption);
    title_->setText(caption);
    refreshUnsent();
    showPanel(false);
    portions_->button(static_cast<int>(sales::Portion::Normal))->setChecked(true);
    h_kod_->setFocus();
}

// The display's text is the one place where the quantity is kept. The keypad, the scale and the
// scans write it, and adding or wasting goods parses it back.
QString ekle_frm::quantityText() const {
    return pnlSonuc_->text();
}

void ekle_frm::setQuantity(const QString &text) {
    pnlSonuc_->setText(text);
}

// A lone "0" is replaced by the next digit but kept before a point: 0, 1, 2 gives "12", and 0,
// point, 5 gives "0.5". A second point is ignored, and so is any key once the text has 5
// characters.
void ekle_frm::digitKey(const QString &key) {
    QString text = pnlSonuc_->text();
    if (text == QLatin1String("0") && key != QLatin1String("."))
        text.clear();
    if (key == QLatin1String(".") && text.contains(QLatin1Char('.')))
        return;
    if (text.size() >= 5)
        return;
    setQuantity(text + key);
}

sales::Portion ekle_frm::portion() const {
    // With no button checked the group answers -1, which must not reach the cast; it becomes 0.
    return static_cast<sales::Portion>(qMax(0, portions_->checkedId()));
}

// The tab numbers follow the order in which the constructor adds the pages: 0 for the unsent
// items, 1 for the extras.
void ekle_frm::showPanel(bool extras) {
    panels_->setCurrentIndex(extras ? 1 : 0);
}

// Keeps extraRows_ and the table rows in the same order, because tickedExtras finds an option by
// its row. Refilling removes earlier ticks, and an empty list also brings the unsent items back to
// the front.
void ekle_frm::fillExtras(const QList<sales::ExtraOption> &options) {
    extraRows_ = options;
    urunExtra_->setRowCount(0);
    for (const sales::ExtraOption &o : options) {
        const int row = urunExtra_->rowCount();
        urunExtra_->insertRow(row);
        urunExtra_->setItem(row, 0, cell(o.text));
        urunExtra_->setItem(row, 1, cell(o.price.amountText(), true));
        QTableWidgetItem *tick = cell(QString());
        tick->setCheckState(Qt::Unchecked);
        urunExtra_->setItem(row, 2, tick);
    }
    showPanel(!options.isEmpty());
}

QList<sales::ExtraOption> ekle_frm::tickedExtras() const {
    QList<sales::ExtraOption> ticked;
    for (int row = 0; row < urunExtra_->rowCount() && row < extraRows_.size(); ++row)
        if (urunExtra_->item(row, 2)->checkState() == Qt::Checked)
            ticked.append(extraRows_.at(row));
    return ticked;
}

// A new group drops the chosen product and any extras already confirmed, since both belong to the
// group left behind.
void ekle_frm::grupClick(int index) {
    if (index < 0 || index >= groups_.size())
        return;
    group_ = groups_.at(index).group;
    product_ = {};
    edt_urun_->clear();
    fiy_->clear();
    pendingExtras_.reset();
    fillExtras({});
    products_ = sales::productsOf(session_.db(), session_.hall(), group_);
    QList<TilePager::Item> items;
    for (const sales::ProductTile &p : products_)
        items.append({p.name, p.price.amountText(), QColor()});
    productTiles_->setItems(items);
    // With one click a product is added as soon as it is tapped, so its extras have to be ticked
    // beforehand. The group's extras are therefore offered now, before there is a product.
    if (tektek_->isChecked())
        fillExtras(sales::groupExtras(session_.db(), group_));
    else
        showPanel(false);
}

void ekle_frm::selectProduct(const QString &group, const QString &name) {
    group_ = group;
    product_ = sales::lookupProduct(session_.db(), session_.hall(), group, name);
    // The lookup replaces the whole struct, so the name is put back after it. An empty name is how
    // the add keys recognise that nothing is chosen; a failed lookup shows in found instead, with
    // the name still set.
    product_.name = name;
    edt_urun_->setText(name);
    // The "0" for an unknown product and the "-1" for an open price are for display. The add goes
    // by product_.found and product_.openPrice and does not read this field.
    fiy_->setText(!product_.found      ? QStringLiteral("0")
                  : product_.openPrice ? QStringLiteral("-1")
                                       : product_.price.amountText());
}

// Chooses the product and, depending on the two check boxes, adds it at once. Extras confirmed for
// an earlier product are dropped, so they cannot end up on this one.
void ekle_frm::urunClick(int index) {
    if (index < 0 || index >= products_.size())
        return;
    const sales::ProductTile &tile = products_.at(index);
    selectProduct(tile.group, tile.name);
    pendingExtras_.reset();
    // In one-click mode the list is left alone, because refilling it would wipe the ticks made
    // after the group was chosen.
    if (!tektek_->isChecked())
        fillExtras(sales::productExtras(session_.db(), tile.code) +
                   sales::groupExtras(session_.db(), tile.group));
    // Weighing comes before one click: both would add the product, but goods sold by weight need
    // the scale's figure first.
    if (teraziaktf_->isChecked() && tile.byWeight)
        h_kodClick();
    else if (tektek_->isChecked())
        btnBtnEkleClick();
}

// The first tap of the pair has already run urunClick, so without one click the product's extras
// are loaded and this step just adds. It sets the quantity to 1, whatever was typed before.
void ekle_frm::urunDoubleClick(int index) {
    if (index < 0 || index >= products_.size())
        return;
    // With one click, each tap adds one: the second tap of the pair is a tap too.
    if (tektek_->isChecked()) {
        urunClick(index);
        return;
    }
    selectProduct(products_.at(index).group, products_.at(index).name);
    setQuantity(QStringLiteral("1"));
    btnBtnEkleClick();
}

// Builds the request from the chosen product, the display, the portion key and the ticks, asks for
// what is still open and hands it to sales::addProduct. Leaving early adds nothing. The product
// stays chosen after a refusal or a closed prompt, so the waiter can try again.
void ekle_frm::btnBtnEkleClick() {
    refreshUnsent();
    const QSqlDatabase db = session_.db();
    // Text that does not parse falls back to Decimal() instead of stopping here.
    const Decimal quantity = Decimal::fromString(quantityText()).value_or(Decimal());
    // Answer 0 goes on; any other answer ends the add and leaves the typed quantity on the display
    // for correction.
    if (sales::needsQuantityConfirmation(quantity) &&
        TaskDialog::ask(sales::quantityConfirmation(), this, 1) != 0)
        return;
    if (product_.name.isEmpty()) {
        TaskDialog::ask(sales::noProductChosen(), this);
        setQuantity(QStringLiteral("0"));
        heldCourse_ = false;
        return;
    }
    showPanel(false);

    sales::AddRequest request;
    request.hall = session_.hall();
    request.table = session_.table();
    request.group = group_;
    request.product = product_.name;
    request.quantity = quantity;
    request.portion = portion();
    request.extras = tickedExtras();
    request.orderWaiter = session_.orderWaiter();
    // Read again for each add, because the table's bill may have changed since the screen was
    // opened.
    request.billNumber = readTableStatus(db, request.hall, request.table).billNumber;
    request.now = QDateTime::currentDateTime();
    request.shownAt = shownAt_;
    request.enforceAllowance = settings_.enforceAllowance;
    request.heldCourse = heldCourse_;
    // The mark holds for one add. It is cleared before the returns below, so a closed extras
    // screen or a refusal does not turn the next product into a held course.
    heldCourse_ = false;

    if (product_.found) {
        // btn3Click shows the extras screen itself and leaves its result in pendingExtras_;
        // testing that here keeps the screen from opening a second time.
        if (product_.hasOptions && !pendingExtras_) {
            extrasScreen_->prepare(group_, product_.code);
            if (extrasScreen_->exec() != QDialog::Accepted)
                return; // closed: the waiter changed their mind, nothing is added
            pendingExtras_ = extrasScreen_->result();
        }
        if (pendingExtras_) {
            request.extrasMemo = pendingExtras_->memo;
            request.extrasScreenTotal = pendingExtras_->total;
            request.complimentary = pendingExtras_->complimentary;
            request.complimentaryBy = pendingExtras_->complimentaryBy;
            request.menuChoice = pendingExtras_->menuChoice;
            // Used up as soon as it is copied, so one product's extras cannot pass to the next. If
            // the price prompt below is then cancelled, the next try asks for the extras again.
            pendingExtras_.reset();
        }
        // A complimentary line needs no price, so the prompt is skipped. Otherwise the entry has
        // to be above zero: "12.5" goes on, while "0" ends the add.
        if (product_.openPrice && !request.complimentary) {
            const PromptAnswer answer = prompt_(prompt::ProductPrice);
            const Decimal price = Decimal::fromString(answer.entry).value_or(Decimal());
            if (!answer.passed || price <= Decimal(0))
                return;
            request.openPrice = price;
        }
    }

    const Outcome<sales::AddResult> outcome = sales::addProduct(db, request);
    if (outcome.refusal) {
        TaskDialog::ask(*outcome.refusal, this);
        setQuantity(QStringLiteral("0"));
        return;
    }
    if (outcome.ok())
        afterAdd();
}

// Returns the screen to its resting state after an add. The product, extras and portion are
// cleared so that a double portion does not carry over, while the group and its tiles stay for the
// next item.
void ekle_frm::afterAdd() {
    refreshUnsent();
    if (refreshMain)
        refreshMain();
    product_ = {};
    pendingExtras_.reset();
    edt_urun_->clear();
    fiy_->clear();
    setQuantity(QStringLiteral("0"));
    fillExtras({});
    showPanel(false);
    productTiles_->setCurrent(-1);
    portions_->button(static_cast<int>(sales::Portion::Normal))->setChecked(true);
    h_kod_->setFocus();
}

// Opens the extras screen whether or not the product has options of its own, then adds with the
// result. An untouched "0" counts as one, while a typed "0.5" stays as it is.
void ekle_frm::btn3Click() {
    if (product_.name.isEmpty()) {
        TaskDialog::ask(sales::noProductChosen(), this);
        return;
    }
    if (quantityText() == QLatin1String("0"))
        setQuantity(QStringLiteral("1"));
    extrasScreen_->prepare(group_, product_.code);
    if (extrasScreen_->exec() != QDialog::Accepted)
        return;
    pendingExtras_ = extrasScreen_->result();
    btnBtnEkleClick();
}

void ekle_frm::btn1Click() {
    if (product_.name.isEmpty()) {
        TaskDialog::ask(sales::noProductChosen(), this);
        return;
    }
    if (quantityText() == QLatin1String("0"))
        setQuantity(QStringLiteral("1"));
    // Set after the product check and just before the add, which passes it on in the request and
    // clears it.
    heldCourse_ = true;
    btnBtnEkleClick();
}

// Records the chosen product as waste under the name of the user who passed the admin prompt.
// Extras and portion play no part, and the product stays chosen afterwards.
void ekle_frm::btn2Click() {
    if (product_.name.isEmpty()) {
        TaskDialog::ask(sales::noProductChosen(), this);
        return;
    }
    const PromptAnswer answer = prompt_(prompt::AdminOnly);
    if (!answer.passed)
        return;
    const Decimal quantity = Decimal::fromString(quantityText()).value_or(Decimal());
    // A quantity of zero is recorded as 1, so pressing the key without typing a number still
    // writes off one item.
    sales::recordWaste(session_.db(), {session_.hall(), group_, product_.name,
                                       quantity > Decimal(0) ? quantity : Decimal(1), answer.user,
                                       QDateTime::currentDateTime()});
    setQuantity(QStringLiteral("0"));
}

// Sends the table and closes. The order's waiter is cleared here, while "Kaydet" and "Beklet"
// leave it set. The screen closes even if sending fails.
void ekle_frm::btn4Click() {
    refreshUnsent();
    pendingExtras_.reset();
    session_.setOrderWaiter(QString());
    // The hall's automatic printing sends once more; after a failed printer that would only
    // keep the waiter waiting on it again.
    if (sendTable && sendTable() && settings_.sendAfterRemoval)
        sendTable();
    if (servis_auto)
        servis_auto();
    if (refreshMain)
        refreshMain();
    accept();
}

void ekle_frm::btn5Click() {
    // Passes on the keys of the lines as they were last listed, so a line that another terminal
    // has added since is not among them.
    QList<qint64> shown;
    for (const sales::UnsentItem &item : unsent_)
        shown.append(item.key);
    sales::keepAsSent(session_.db(), session_.hall(), session_.table(), shown);
    if (servis_auto)
        servis_auto();
    if (refreshMain)
        refreshMain();
    accept();
}

// Closes without sending the lines or marking them as sent, so those still unsent are listed again
// when FormShow next runs for this table.
void ekle_frm::btn6Click() {
    if (servis_auto)
        servis_auto();
    if (refreshMain)
        refreshMain();
    accept();
}

// Reads the unsent lines again and rebuilds the list in the same order, which lets removeUnsent
// use a row number as an index into unsent_. It is called before and after changes, since the
// database and not this screen holds the lines.
void ekle_frm::refreshUnsent() {
    unsent_ = sales::unsentItems(session_.db(), session_.hall(), session_.table());
    sonEklenenler_->setRowCount(0);
    for (const sales::UnsentItem &item : unsent_) {
        const int row = sonEklenenler_->rowCount();
        sonEklenenler_->insertRow(row);
        // The extras go under the name, so that however many there are the figures stay.
        const QString extras = item.extras.trimmed();
        sonEklenenler_->setItem(
            row, 0, cell(extras.isEmpty() ? item.name : item.name + QStringLiteral("\n  ") + extras));
        sonEklenenler_->setItem(row, 1, cell(item.quantity.plainText(), true));
        sonEklenenler_->setItem(row, 2, cell(item.total.amountText(), true));
    }
    sonEklenenler_->scrollToBottom();
    // The amount due comes from the table's status, so it covers the whole table and not just the
    // lines listed above it.
    tableTotal_->setText(
        readTableStatus(session_.db(), session_.hall(), session_.table()).amountDue.amountText());
    panels_->setTabText(0, unsent_.isEmpty()
                               ? QStringLiteral("Son Eklenenler")
                               : QStringLiteral("Son Eklenenler (%1)").arg(unsent_.size()));
}

// Takes back a line, or part of it. A row of -1, as when nothing is selected, is ignored. On a
// line of 3, a double tap removes 3, while "Sil" asks and an entry of 2 removes 2.
void ekle_frm::removeUnsent(int row, bool whole) {
    if (row < 0 || row >= unsent_.size())
        return;
    // A copy, because the prompt may let other events refresh unsent_ while it is open, and a
    // reference into the list would not survive that.
    const sales::UnsentItem item = unsent_.at(row);
    Decimal quantity = item.quantity;
    if (!whole && item.quantity != Decimal(1)) {
        const PromptAnswer answer = prompt_(prompt::ReturnQuantity);
        if (!answer.passed)
            return;
        const auto asked = Decimal::fromString(answer.entry);
        if (!asked || *asked <= Decimal(0))
            return;
        quantity = *asked;
    }
    const auto outcome =
        sales::removeUnsent(session_.db(), session_.hall(), session_.table(), item.batch, item.code,
                            quantity, settings_.enforceAllowance);
    if (outcome.refusal) {
        TaskDialog::ask(*outcome.refusal, this);
        return;
    }
    // Sending comes before the refresh, so the list shows the state after both the removal and the
    // send.
    if (settings_.sendAfterRemoval && sendTable)
        sendTable();
    refreshUnsent();
    if (refreshMain)
        refreshMain();
}

// Runs on each typed character and again on Enter, so most calls during typing have to end without
// a lookup. A combined scale code goes through the ordinary add, and any other code is added
// directly.
void ekle_frm::h_kodChange(bool enterPressed) {
    const QString entry = h_kod_->text().trimmed();
    if (entry.isEmpty())
        return;
    const QSqlDatabase db = session_.db();
    // From 13 characters on, a two-in-one layout takes this path with or without Enter.
    if (scaleLayout_.twoInOne && entry.size() > 12) {
        // Several weighed items in one scan are added one by one like a tile.
        const QList<sales::CodeEntryMatch> matches =
            sales::resolveCodeEntry(db, scaleLayout_, entry);
        h_kod_->clear();
        for (const sales::CodeEntryMatch &m : matches) {
            // Going through the chosen product means that options, open prices and quantity
            // confirmation are asked for each item, which the direct add further down does not do.
            selectProduct(m.item.group, m.item.name);
            setQuantity(m.quantity.plainText());
            btnBtnEkleClick();
        }
        setQuantity(QStringLiteral("0"));
        return;
    }
    // With a minimum length of 8, the eighth character starts the lookup and seven need Enter. A
    // minimum of 0 turns this off, so that Enter alone starts it.
    const bool longEnough = scaleLayout_.minLength > 0 && entry.size() >= scaleLayout_.minLength;
    if (!enterPressed && !longEnough)
        return;
    const QList<sales::CodeEntryMatch> matches = sales::resolveCodeEntry(db, scaleLayout_, entry);
    // Cleared before anything is added, so the next scan starts clean even if this code matches
    // nothing or is refused.
    h_kod_->clear();
    for (const sales::CodeEntryMatch &m : matches) {
        const Outcome<sales::AddResult> added =
            sales::addByQuickCode(db, session_.hall(), session_.table(), m.item, m.quantity,
                                  session_.orderWaiter(), QDateTime::currentDateTime());
        if (!added.ok()) {
            TaskDialog::ask(*added.refusal, this);
            // The first refusal ends the run; matches added before it stay, which is why the lists
            // below are refreshed even then.
            break;
        }
    }
    if (!matches.isEmpty()) {
        refreshUnsent();
        if (refreshMain)
            refreshMain();
    }
    h_kod_->setFocus();
}

// Weighs the chosen product and adds it. Without a readable weight nothing is added and the
// quantity goes to 0, but the product stays chosen for another try.
void ekle_frm::h_kodClick() {
    const QByteArray reply = readScale ? readScale(settings_.scalePort) : QByteArray();
    const auto weight = sales::scaleWeight(reply);
    if (!weight) {
        TaskDialog::ask({QStringLiteral("D I K K A T"),
                         QStringLiteral("Terazi Okunamadı"),
                         QString(),
                         QString(),
                         {QStringLiteral("Tamam")}},
                        this);
        setQuantity(QStringLiteral("0"));
        return;
    }
    // The weight goes through the display because btnBtnEkleClick reads the quantity from there.
    // The keypad's limit of 5 characters does not apply to text set this way.
    setQuantity(weight->plainText());
    btnBtnEkleClick();
}

} // namespace kavrano
