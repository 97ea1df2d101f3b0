// One page of the settings screen: it loads its rows when the screen is shown, posts what is
// pending when asked, and says when it saved something that other pages list.
#pragma once

#include <QWidget>

namespace kavrano::admin {

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual QString caption() const = 0; // the page's tab
    virtual void reload() = 0;           // the screen is shown, or another page saved
    // Posts the pending row; false (after showing why) keeps the screen open.
    virtual bool commit() = 0;
    // The screen closes: pending edits are dropped.
    virtual void discard() {}

signals:
    // A saved row that other pages choose from (halls, groups, departments): every page
    // reloads.
    void listsChanged();
};

} // namespace kavrano::admin
