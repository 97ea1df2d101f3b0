// A short message over the foot of a window, saying what just happened ("MUTFAK ✓  BAR ✓").
// Good news goes by itself after a few seconds; a failure stays, in red, until touched.
#pragma once

#include <QLabel>
#include <QList>

namespace kavrano {

class Notice : public QLabel {
    Q_OBJECT
public:
    struct Part {
        QString text;
        bool ok = true;
    };

    // Shows the parts side by side over `window`, replacing the notice it showed before.
    static Notice *show(QWidget *window, const QList<Part> &parts);
    static Notice *show(QWidget *window, const QString &text, bool ok = true);
    // The notice shown over `window` now; nullptr when none.
    static Notice *current(QWidget *window);

    bool failed() const { return failed_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Notice(QWidget *window, const QList<Part> &parts);
    void place();

    bool failed_ = false;
};

} // namespace kavrano
