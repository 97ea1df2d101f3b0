// Products and groups as the product list edits them: sales groups with their shared options
// and pictures, the mandatory choices of a group, sold products with their own options.
// Every save and delete is one transaction; refusals carry the texts the screen shows.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano::stock {

// ---- Cells --------------------------------------------------------------------------------

// A number typed in a cell: empty text is no number (nullopt), a figure in the locale's form
// or with '.' is read; anything else is refused naming the column's caption. Figures beyond
// what every engine stores exactly (12 whole digits, 4 decimals) are refused too.
Outcome<std::optional<Decimal>> readNumberCell(const QString &text, const QString &caption,
                                               const QLocale &locale = QLocale());
// A number as its cell shows it ("12.5" as "12,5" in Turkish); empty for none.
QString numberCellText(const std::optional<Decimal> &value, const QLocale &locale = QLocale());

// ---- Groups -------------------------------------------------------------------------------

// A sales group (Q_Grups with STOK = 0).
struct ProductGroup {
    qint64 id = 0; // GRUP_ID; 0 = not saved yet
    QString name;  // GRUP
    QString category;
    bool alcoholic = false;  // xchol
    QString invoiceClass;    // fatura
    bool hasPicture = false; // resim is set; the picture itself is read on its own
};

// The sales groups, first by key.
QList<ProductGroup> readGroups(const QSqlDatabase &db);
// The categories a group may take (Q_CATEGORY), in order.
QStringList categories(const QSqlDatabase &db);

// Saves a group: a new one is inserted as a sales group (STOK = 0); an existing one has its
// columns updated, and a new name is carried to the rows that name the group (its products,
// its shared options, its mandatory choices and the halls' menus), so that nothing loses it.
// Refused: an empty name, a name longer than its column, a name another group has.
Outcome<ProductGroup> saveGroup(const QSqlDatabase &db, ProductGroup group);
// Deletes a group with its shared options; refused while products still belong to it.
std::optional<Refusal> deleteGroup(const QSqlDatabase &db, qint64 id);

// The group's picture (PNG bytes); empty when it has none.
QByteArray groupPicture(const QSqlDatabase &db, qint64 id);
// Sets (or, with empty bytes, clears) the group's picture at once. Refused when the bytes are
// not a PNG picture.
std::optional<Refusal> saveGroupPicture(const QSqlDatabase &db, qint64 id, const QByteArray &png);

// An option every product of a group offers (Q_ITEMS_ORTAK, linked by ADI = the group).
struct GroupOption {
    qint64 id = 0; // O_ID
    QString group; // ADI
    QString text;  // OZELLIK
    Decimal price; // FIYAT
};
QList<GroupOption> readGroupOptions(const QSqlDatabase &db, const QString &group);
Outcome<GroupOption> saveGroupOption(const QSqlDatabase &db, GroupOption option);
void deleteGroupOption(const QSqlDatabase &db, qint64 id);

// ---- Mandatory choices ----------------------------------------------------------------------

// A product offered when a product of the group is ordered (Q_Items_D_Urun).
struct MenuChoiceRow {
    qint64 id = 0; // MD_ID
    QString group; // GRUP
    QString name;  // ADI, the offered product's name
    QString code;  // KODU
};
QList<MenuChoiceRow> readMenuChoices(const QSqlDatabase &db);
// The code a mandatory choice takes: the code of the sold product of that name, else the
// code it had.
QString menuChoiceCode(const QSqlDatabase &db, const QString &productName,
                       const QString &currentCode);
// Saves the row with its code looked up as above. Refused without a group or a product.
Outcome<MenuChoiceRow> saveMenuChoice(const QSqlDatabase &db, MenuChoiceRow row);
void deleteMenuChoice(const QSqlDatabase &db, qint64 id);

// ---- Products -----------------------------------------------------------------------------

// A register department (Q_yazarkasa_dep), as the department list shows it.
struct RegisterDepartment {
    QString name;               // DEPARTMENT
    std::optional<Decimal> vat; // kdv
    QString key;                // KSM
};
QList<RegisterDepartment> registerDepartments(const QSqlDatabase &db);

// A sold product (Q_ITEMS with URUN = 1). Empty numbers are stored as NULL: a price level
// without a price is one order entry reports as such.
struct Product {
    qint64 id = 0;                          // URUN_ID; 0 = not saved yet
    QString code;                           // KODU, given when the product is first saved
    QString name;                           // ADI
    QString group;                          // GRUP
    std::optional<Decimal> price1;          // SFIYAT
    std::optional<Decimal> vat;             // KDV
    QString department;                     // DEPARTMENT, a register department
    QString unit;                           // BIRIM
    QString note;                           // ACIKLAMA
    std::optional<Decimal> dailyAllowance;  // BGNSAT
    std::optional<Decimal> quickSaleNumber; // SATNO
    bool byWeight = false;                  // terazi
    bool optionRequired = false;            // secenek
    std::optional<Decimal> price2;          // sfiyat2
    std::optional<Decimal> price3;
    std::optional<Decimal> price4;
    QString barcode;          // BARKOD
    bool saleStopped = false; // satis_dur
    bool fixedMenu = false;   // fixmenu
};

// The sold products, first by key.
QList<Product> readProducts(const QSqlDatabase &db);
// The names of the sold products, by name (the mandatory choices pick from them).
QStringList productNames(const QSqlDatabase &db);

// The code of a product made at `moment`: its date and time as text ("03.05.2024 19:45:10").
QString productCodeBase(const QDateTime &moment);

// "KDV ORANLARI FARKLI": the product's VAT rate is not its register department's.
Refusal vatDiffers();
// The check before a product is saved: none without a department; otherwise the product's
// VAT rate, as text, must be its department's.
std::optional<Refusal> checkVat(const QSqlDatabase &db, const Product &product);

// Saves a product. A new one gets its code and recipe number (receno) from `now` as above
// and URUN = 1; a code another product, recipe or option list already uses takes a suffix
// (2..9, A..Z, then the next second), decided under a lock so that two terminals never give
// one code twice. Refused: an empty name or group, a text longer than its column, a second
// product of the same name in the group, the VAT check.
Outcome<Product> saveProduct(const QSqlDatabase &db, Product product,
                             const QDateTime &now = QDateTime::currentDateTime());
// Deletes a product with its own options.
void deleteProduct(const QSqlDatabase &db, qint64 id);

// An option of one product (Q_ITEMS_DETAYX, linked by receno = the product's KODU).
struct ProductOption {
    qint64 id = 0;       // O_ID
    QString productCode; // receno
    QString text;        // DETAY
    Decimal price;       // FIYAT
};
QList<ProductOption> readProductOptions(const QSqlDatabase &db, const QString &productCode);
Outcome<ProductOption> saveProductOption(const QSqlDatabase &db, ProductOption option);
void deleteProductOption(const QSqlDatabase &db, qint64 id);

} // namespace kavrano::stock
