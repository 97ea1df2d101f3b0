// A list whose items are large tabs that share the width and wrap onto more rows rather than
// scroll sideways: the halls of the main screen, the quick-sale cards.
#pragma once

#include <QListWidget>

namespace kavrano {

class TabList : public QListWidget {
    Q_OBJECT
public:
    // At most `maxRows` rows show at once (the rest scroll); items are at least `minWidth`
    // wide and `itemHeight` tall.
    TabList(int maxRows, int minWidth, int itemHeight, QWidget *parent = nullptr);
    // Lays the items out again; call after adding or removing items.
    void fit();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowsShown() const;

    int maxRows_;
    int minWidth_;
    int itemHeight_;
};

} // namespace kavrano
