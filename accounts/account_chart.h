// The "Grafik" page: the accounts' Alacak, Bakiye and Borc, accounts grouped by their group,
// as pies (one per series) or as bars.
#pragma once

#include "common/decimal.h"

#include <QList>
#include <QWidget>

namespace kavrano::accounts {

class AccountChart : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Pie, Bar };
    struct Point {
        QString group;
        QString name;
        Decimal alacak;
        Decimal bakiye;
        Decimal borc;
    };

    explicit AccountChart(QWidget *parent = nullptr);

    // The points are shown by group, then by name.
    void setPoints(QList<Point> points);
    const QList<Point> &points() const { return points_; }
    void setKind(Kind kind);
    Kind kind() const { return kind_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPies(class QPainter &painter, const QRect &area);
    void paintBars(class QPainter &painter, const QRect &area);
    void paintLegend(class QPainter &painter, const QRect &area, bool byAccount);

    QList<Point> points_;
    Kind kind_ = Kind::Pie;
};

} // namespace kavrano::accounts
