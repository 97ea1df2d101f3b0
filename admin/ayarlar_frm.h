// "Ayarlar": the site's configuration, a page per kind of setting.
#pragma once

#include "admin/settings_page.h"
#include "common/session.h"

#include <QDialog>
#include <QList>

class QStackedWidget;

namespace kavrano {
class TabList;
} // namespace kavrano

namespace kavrano::admin {

class ayarlar_frm : public QDialog {
    Q_OBJECT
public:
    explicit ayarlar_frm(Session &session, QWidget *parent = nullptr);

    const QList<SettingsPage *> &pages() const { return pages_; }
    TabList *tabs() const { return tabs_; }

public slots:
    // Escape and "Çıkış" post what is pending first; a refused post keeps the screen open.
    void reject() override;
    // Pending edits are dropped however the screen closes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadAll();
    void pageChosen(int index);
    bool commitAll();

    Session &session_;
    TabList *tabs_;
    QStackedWidget *stack_;
    QList<SettingsPage *> pages_;
    int shown_ = 0;
    bool reloadQueued_ = false;
};

} // namespace kavrano::admin
