// "Ürün Ekle": order entry for the session's table. Group and product tiles, the quantity
// keypad, the code and barcode entry, the scale, portions, the extras of the chosen product,
// the table's unsent items, and the actions that add, hold, waste, send and keep.
#pragma once

#include "common/decimal.h"
#include "common/session.h"
#include "sales/anamenu_frm.h"
#include "sales/order_entry.h"
#include "sales/order_entry_settings.h"
#include "sales/oz_ekle_frm.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kavrano {

// A group or product tile: its name, and a price badge when it has one.
class OrderTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit OrderTile(QWidget *parent = nullptr);
    void setTile(const QString &name, const QString &badge, const QColor &accent);
    QString badge() const { return badge_; }
    QSize sizeHint() const override { return {150, 84}; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString badge_;
    QColor accent_;
};

// Tiles in pages of rows x columns, with page keys when they do not fit.
class TilePager : public QWidget {
    Q_OBJECT
public:
    TilePager(const QString &name, int rows, QWidget *parent = nullptr);
    void setColumns(int columns);
    // Shows the first page of these tiles (name, badge, accent).
    struct Item {
        QString name;
        QString badge;
        QColor accent;
    };
    void setItems(const QList<Item> &items);
    void setCurrent(int index); // the highlighted tile; -1 none
    int pageCount() const;
    int page() const { return page_; }
    void showPage(int page);

signals:
    void tileClicked(int index);
    void tileDoubleClicked(int index);

private:
    int perPage() const { return rows_ * columns_; }

    int rows_;
    int columns_ = 4;
    int page_ = 0;
    int current_ = -1;
    QList<Item> items_;
    QList<OrderTile *> tiles_;
    QGridLayout *grid_;
    QPushButton *previous_;
    QPushButton *next_;
    QLabel *pageLabel_;
};

class ekle_frm : public QDialog {
    Q_OBJECT
public:
    ekle_frm(Session &session, anamenu_frm::Prompt prompt, QWidget *parent = nullptr);

    // Loads the settings, the groups, the table and its unsent items for the session's table.
    void FormShow();

    // Work that other parts of the program do; nothing happens while a hook is unset.
    std::function<bool()> sendTable;   // kitchen dispatch; false: a ticket did not print
    std::function<void()> servis_auto; // recompute the table's service and discount
    std::function<void()> refreshMain; // the main screen's lines and map
    // Reads the serial scale on a port; the default reads Qt SerialPort at 9600 8N1.
    std::function<QByteArray(const QString &port)> readScale;

    oz_ekle_frm *extrasScreen() const { return extrasScreen_; }
    QString quantityText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void grupClick(int index);
    void urunClick(int index);
    void urunDoubleClick(int index);
    void fillExtras(const QList<sales::ExtraOption> &options);
    void digitKey(const QString &key);
    void btnBtnEkleClick();
    void btn3Click();
    void btn1Click();
    void btn2Click();
    void btn4Click();
    void btn5Click();
    void btn6Click();
    void h_kodChange(bool enterPressed);
    void h_kodClick();
    void removeUnsent(int row, bool whole);
    void refreshUnsent();
    void afterAdd();
    void setQuantity(const QString &text);
    void selectProduct(const QString &group, const QString &name);
    void showPanel(bool extras);
    QList<sales::ExtraOption> tickedExtras() const;
    sales::Portion portion() const;

    Session &session_;
    anamenu_frm::Prompt prompt_;
    sales::OrderEntrySettings settings_;
    sales::ScaleLayout scaleLayout_;
    QDateTime shownAt_;
    QList<sales::GroupTile> groups_;
    QList<sales::ProductTile> products_;
    QList<sales::ExtraOption> extraRows_;
    QList<sales::UnsentItem> unsent_;
    QString group_;                // edt_grup
    sales::ProductChoice product_; // edt_urun and fiy
    std::optional<ExtrasScreenResult> pendingExtras_;
    bool heldCourse_ = false;

    QLabel *title_;
    TilePager *groupTiles_;
    TilePager *productTiles_;
    QLineEdit *edt_urun_;
    QLineEdit *fiy_;
    QPushButton *pnlSonuc_;
    QLineEdit *h_kod_;
    QCheckBox *tektek_;
    QCheckBox *teraziaktf_;
    QButtonGroup *portions_;
    QTabWidget *panels_;
    QTableWidget *sonEklenenler_;
    QLabel *tableTotal_; // the table's running amount, with what was just added
    QTableWidget *urunExtra_;
    oz_ekle_frm *extrasScreen_;
};

} // namespace kavrano
