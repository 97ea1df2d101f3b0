// Taking the order of a table: the tiles and extras the order screen offers, and the actions
// that write lines (add, quick code, removal of unsent items, "Kaydet", waste, quick-sale
// card). Every action that writes runs in one transaction. Questions (quantity above 10, the
// extras screen, the open price, the waste authorisation) are asked by the screen before it
// calls in here; refusals come back with the texts the screen shows.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano::sales {

// ---- What the screen shows ----------------------------------------------------------------

struct GroupTile {
    QString group;      // GRUP
    int order = 0;      // articel_id, the group's print order
    QString department; // DEPARTMENT of the group for this hall
};
// The hall's groups in their print order.
QList<GroupTile> groupsOf(const QSqlDatabase &db, const QString &hall);

struct ProductTile {
    QString code; // KODU
    QString name; // ADI
    QString group;
    Decimal cost;            // MALIYET
    Decimal price;           // the price column the hall's `fiyattipi` names
    int order = 0;           // SIRA
    bool byWeight = false;   // terazi
    bool hasOptions = false; // secenek
};
// The group's products that are not stopped, by SIRA then name.
QList<ProductTile> productsOf(const QSqlDatabase &db, const QString &hall, const QString &group);

// One row of the extras table (and of the extras screen's check list).
struct ExtraOption {
    QString text;         // DETAY / OZELLIK
    Decimal price;        // FIYAT
    QString code;         // KODU; empty for shared group extras
    Decimal quantity = 1; // miktar
};
// The product's own extras (by DETAY) and the extras its group shares with every product.
QList<ExtraOption> productExtras(const QSqlDatabase &db, const QString &productCode);
QList<ExtraOption> groupExtras(const QSqlDatabase &db, const QString &group);

struct MenuChoice {
    QString code; // KODU
    QString name; // ADI
};
QList<MenuChoice> menuChoicesOf(const QSqlDatabase &db, const QString &group);

// The sellable product of a group by name, priced for the hall.
struct ProductChoice {
    bool found = false;     // false: no price could be found ("0")
    bool openPrice = false; // the price is asked at each sale ("-1")
    // The price for the hall: above 0 the price, below -1 a negative price taken as it is;
    // 0 and values between -1 and 0 give a zero price.
    Decimal price;
    QString code;                     // KODU
    QString name;                     // ADI
    QString group;                    // GRUP
    Decimal cost;                     // MALIYET
    bool hasOptions = false;          // secenek: the extras screen opens before the add
    bool fixedMenu = false;           // fixmenu: always sold at 0
    bool byWeight = false;            // terazi
    std::optional<Decimal> allowance; // BGNSAT; empty when NULL
};
ProductChoice lookupProduct(const QSqlDatabase &db, const QString &hall, const QString &group,
                            const QString &productName);
// The sellable product with this KODU (for entries by code), priced like lookupProduct.
ProductChoice lookupProductByCode(const QSqlDatabase &db, const QString &hall, const QString &code);

// ---- Adding -------------------------------------------------------------------------------

enum class Portion { Normal, Double, OneAndHalf, Reduced }; // "T", "D", "1.5", "A"
// "T", "D", "1.5", "A" -> the portion; anything else nullopt.
std::optional<Portion> portionFromText(const QString &text);

// Quantities above 10 are confirmed first; these are the question's texts and buttons
// ("Devam Et Onaylıyorum" = 0, "İşlemi İptal Et" = 1).
bool needsQuantityConfirmation(const Decimal &quantity);
Refusal quantityConfirmation();
// "Ürün Seçiniz ": nothing chosen (the screen shows it also for "Marş" without a product).
Refusal noProductChosen();

struct AddRequest {
    QString hall;
    QString table;
    QString group;
    QString product;  // the product's name, without portion suffix
    Decimal quantity; // 0 or less counts as 1
    Portion portion = Portion::Normal;
    // Ticked rows of the extras table: each adds " - text - quantity" to the extras text and
    // price x quantity to the unit price; those with a code become zero-priced extras lines.
    QList<ExtraOption> extras;
    // What the extras screen returned: its memo (nullopt when it was cancelled or not shown)
    // and the total of the extras ticked on it.
    std::optional<QString> extrasMemo;
    Decimal extrasScreenTotal;
    bool complimentary = false;           // "Ikram Işle" on the extras screen: added at price 0
    QString complimentaryBy;              // who authorised it: its audit row names them
    std::optional<MenuChoice> menuChoice; // written as its own zero-priced line
    std::optional<Decimal> openPrice;     // the answer to the open-price prompt (needed for "-1")
    QString orderWaiter;                  // the order-entry waiter's name; may be empty
    QString billNumber;                   // the main screen's bill number field, for the audit row
    QDateTime now;
    // When the screen was shown: the table's opening time when it has none yet. Null = now.
    QDateTime shownAt;
    bool enforceAllowance = false; // the terminal's `kritik`
    bool heldCourse = false;       // "Marş": also held in Q_mars, extras text "RESERVE"
};

struct AddResult {
    qint64 batch = 0;   // sil of the line, its extras lines and its dispatch row
    qint64 lineId = 0;  // QD_ID
    QString lineName;   // ReceteAdi with its portion suffix
    QString extrasText; // ozellik
    Decimal unitPrice;
    Decimal total;
    QString waiter; // the line waiter
    std::optional<qint64> menuBatch;
};

// Adds one product to the table's order; nullopt value and no refusal when a zero price ends
// the add without a message. A complimentary add writes its "Urun Ikram" audit row with the
// rest, so an add that is refused or fails leaves none. Refusals: "Ürün Seçiniz ", "Ürünün Satış
// Fiyatı Sıfır", "Ürün Kalmadı", "KREDI YETERSIZ". Throws db::Error / DecimalError on failures.
Outcome<AddResult> addProduct(const QSqlDatabase &db, const AddRequest &request);

// ---- Codes, barcodes and the scale ----------------------------------------------------------

struct ScaleLayout {
    int start = 0;         // Baslama: 1-based position of the stock number
    int stockLength = 0;   // stokkodu
    int kiloLength = 0;    // kilo
    int gramLength = 0;    // gram
    int minLength = 0;     // barkodsayisi: entries this long are looked up without Enter
    bool twoInOne = false; // ikidbarcode
};
// The layout row of Q_Terazi_par (zeros when there is none).
ScaleLayout readScaleLayout(const QSqlDatabase &db);

struct ScaleBarcode {
    QString stockNumber;  // e.g. "01234"
    QString quantityText; // kilograms + "." + grams, e.g. "01.500"
    Decimal quantity;
};
// Cuts a scale barcode by the layout; nullopt when it is too short or the weight is no number.
std::optional<ScaleBarcode> parseScaleBarcode(const ScaleLayout &layout, const QString &text);
// Several 13-character scale barcodes in one entry, front to back.
QList<ScaleBarcode> splitScaleBarcodes(const ScaleLayout &layout, const QString &text);

// A row of Q_FAST_SALE.
struct FastSaleItem {
    QString number; // SATNO
    QString name;   // ADI
    QString group;  // GRUP
    QString category;
    QString code;  // KODU
    Decimal cost;  // MALIYET
    Decimal price; // SFIYAT
    QString department;
};
// The quick-code row of a typed number; an entry that is not a number is not found.
std::optional<FastSaleItem> findFastSale(const QSqlDatabase &db, const QString &number);

struct CodeEntryMatch {
    FastSaleItem item;
    Decimal quantity;
};
// What a code entry resolves to: the entry as a quick code (quantity 1), else as one scale
// barcode, else (two-in-one layouts, entries over 12 characters) every barcode found in it.
QList<CodeEntryMatch> resolveCodeEntry(const QSqlDatabase &db, const ScaleLayout &layout,
                                       const QString &entry);

// Adds a quick-code item: dispatch row, line, header; no covers, no audit row. Refused for an
// unknown table or one being settled.
Outcome<AddResult> addByQuickCode(const QSqlDatabase &db, const QString &hall,
                                  const QString &table, const FastSaleItem &item,
                                  const Decimal &quantity, const QString &orderWaiter,
                                  const QDateTime &now);

// A quick-sale card of the main screen: one of the product, with the audit row. The table's
// waiter stays; a table without one gets `fallbackWaiter`.
struct QuickCard {
    QString name;  // ADI
    Decimal price; // SFIYAT
    QString group;
    QString code;
    Decimal cost;
};
QList<QuickCard> quickCards(const QSqlDatabase &db);
Outcome<AddResult> addQuickCard(const QSqlDatabase &db, const QString &hall, const QString &table,
                                const QuickCard &card, const QString &fallbackWaiter,
                                const QString &billNumber, const QDateTime &now);

// ---- Unsent items -------------------------------------------------------------------------

struct UnsentItem {
    qint64 key = 0;   // QT_ID
    qint64 batch = 0; // sil
    QString code;
    QString name;
    QString extras;
    Decimal quantity;
    Decimal total;
};
// The table's dispatch rows ("Son Eklenenler"), by key.
QList<UnsentItem> unsentItems(const QSqlDatabase &db, const QString &hall, const QString &table);

// "Silinecek Miktar Fazla  !" (title "D İ K K A T . . ."): more than the line holds.
Refusal tooManyToRemove();

struct RemoveResult {
    Decimal removedAmount;
    Decimal remaining;
    bool wholeItem = false;
};
// Removing an item whose ticket a terminal is printing right now.
Refusal beingPrinted();
// Removes `quantity` of the unsent item of batch `batch` and product `productCode`; an item
// whose ticket is being printed is refused. `giveBackAllowance`: the terminal enforces the
// stock counter, so the add took from it.
Outcome<RemoveResult> removeUnsent(const QSqlDatabase &db, const QString &hall,
                                   const QString &table, qint64 batch, const QString &productCode,
                                   const Decimal &quantity, bool giveBackAllowance = true);

// "Kaydet": drops the dispatch rows the screen showed (by key) and marks the table's lines
// sent, without printing.
void keepAsSent(const QSqlDatabase &db, const QString &hall, const QString &table,
                const QList<qint64> &shownDispatchKeys);

// ---- Waste --------------------------------------------------------------------------------

struct WasteRequest {
    QString hall;
    QString group;
    QString product; // name
    Decimal quantity;
    QString authorisingUser; // the name of the user who authorised it
    QDateTime now;
};
// Q_Items_zayi row and the recipe's Q_Items_mov rows; false when the product is not found.
bool recordWaste(const QSqlDatabase &db, const WasteRequest &request);
// The same rows for `quantity` of the product `code` (a returned line booked as waste), naming
// `waiter`, inside the caller's transaction; false (nothing written) when there is no such
// product.
bool writeWasteOf(const QSqlDatabase &db, const QString &hall, const QString &code,
                  const Decimal &quantity, const QString &waiter, const QDateTime &now);

} // namespace kavrano::sales
