// "Ürün - Grup Listesi": product groups with their shared options and pictures, the mandatory
// choices of a group, and the sold products with their own options, each edited in a grid.
#pragma once

#include "common/refusal.h"
#include "common/session.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace kavrano {
class EditableRows;
} // namespace kavrano

namespace kavrano::stock {

class DepartmentDelegate;

class urunler_frm : public QDialog {
    Q_OBJECT
public:
    enum GroupColumn {
        GroupGrup,
        GroupKategori,
        GroupAlkol,
        GroupFatura,
        GroupResim,
        GroupColumnCount
    };
    enum GroupOptionColumn { OrtakOzellik, OrtakFiyat, OrtakColumnCount };
    enum MenuColumn { MenuGrup, MenuAdi, MenuKodu, MenuColumnCount };
    enum ProductColumn {
        UrunAdi,
        UrunGrup,
        UrunFiyat1,
        UrunKdv,
        UrunDepartman,
        UrunBirim,
        UrunAciklama,
        UrunGunluk,
        UrunHizliNo,
        UrunTerazi,
        UrunSecenek,
        UrunFiyat2,
        UrunFiyat3,
        UrunFiyat4,
        UrunBarkod,
        UrunSatisDur,
        UrunFixMenu,
        UrunKodu, // kept with the row, not shown: the options hang on it
        UrunColumnCount
    };
    enum ProductOptionColumn { DetayMetin, DetayFiyat, DetayColumnCount };
    enum Page { GruplarPage, MenuPage, UrunlerPage };

    explicit urunler_frm(Session &session, QWidget *parent = nullptr);

    // "Resim Seç" asks this for the PNG file of the current group's picture; empty = none
    // chosen. Unset, a file dialog asks.
    std::function<QString()> choosePicture;

    EditableRows *groupRows() const { return groups_; }
    EditableRows *groupOptionRows() const { return groupOptions_; }
    EditableRows *menuRows() const { return menus_; }
    EditableRows *productRows() const { return products_; }
    EditableRows *productOptionRows() const { return productOptions_; }
    QTabWidget *tabs() const { return tabs_; }

public slots:
    // Escape and "&Çıkış" post the pending rows first; a refused post keeps the screen open.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void refreshChoices();
    void loadGroups();
    void loadMenus();
    void loadProducts();
    void loadGroupDetails(int groupRow);
    void loadProductOptions(int productRow);
    std::optional<Refusal> postGroup(int row);
    std::optional<Refusal> postGroupOption(int row);
    std::optional<Refusal> postMenu(int row);
    std::optional<Refusal> postProduct(int row);
    std::optional<Refusal> postProductOption(int row);
    bool commitAll();
    void tabChanged(int index);
    void btnKaydetClick();
    void btnResimSecClick();
    void btnResimSilClick();
    void showPicture(int groupRow);

    Session &session_;
    EditableRows *groups_;
    EditableRows *groupOptions_;
    EditableRows *menus_;
    EditableRows *products_;
    EditableRows *productOptions_;
    DepartmentDelegate *departments_;
    QTabWidget *tabs_;
    QLabel *picture_;
    QPushButton *pictureChoose_;
    QPushButton *pictureClear_;
    qint64 optionsGroupKey_ = 0; // the group whose shared options are shown
    QString optionsGroup_;       // and its name
    QString optionsProduct_;     // the product code whose options are shown
    int shownTab_ = 0;
};

} // namespace kavrano::stock
