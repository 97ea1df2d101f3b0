/*
 * Puts one short coloured message over the foot of a top-level window. The static show functions
 * delete the notice found there, then build a new one, which styles, places and shows itself in
 * its constructor. It watches the window it sits on and places itself again on each resize. A
 * click deletes it; when no part failed, a timer does too.
 */
#include "common/widgets/notice.h"

#include "common/widgets/theme.h"

#include <QEvent>
#include <QTimer>

namespace kavrano {

namespace {
constexpr int GoodNewsMs = 3500;
} // namespace

Notice::Notice(QWidget *window, const QList<Part> &parts) : QLabel(window) {
    setObjectName(QStringLiteral("notice"));
    setTextFormat(Qt::RichText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    QStringList shown;
    for (const Part &part : parts) {
        failed_ = failed_ || !part.ok;
        const QString colour = part.ok ? QStringLiteral("#8ff0b4") : QStringLiteral("#ff7a7a");
        shown << QStringLiteral("<span style=\"color:%1\">%2</span>")
                     .arg(colour, part.text.toHtmlEscaped());
    }
    setText(shown.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
    setProperty("failed", failed_);
    // Painted here rather than by the sheet: it floats over any screen, whatever its rules.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, failed_ ? QColor(0x3a, 0x12, 0x12) : QColor(0x10, 0x2a, 0x1c));
    setPalette(p);
    QFont f = font();
    f.setPointSize(18);
    f.setBold(true);
    setFont(f);
    setFrameShape(QFrame::Box);
    setLineWidth(2);
    setMargin(12);
    window->installEventFilter(this);
    place();
    // The static show functions hide QWidget::show, so the base class's is named.
    QLabel::show();
    raise();
    if (!failed_)
        QTimer::singleShot(GoodNewsMs, this, &QObject::deleteLater);
}

Notice *Notice::show(QWidget *window, const QList<Part> &parts) {
    window = window->window();
    // Deleted at once: with deleteLater the old notice could still be a child when current next
    // looks for one.
    delete current(window);
    return new Notice(window, parts);
}

Notice *Notice::show(QWidget *window, const QString &text, bool ok) {
    return show(window, QList<Part>{{text, ok}});
}

Notice *Notice::current(QWidget *window) {
    return window->window()->findChild<Notice *>(QStringLiteral("notice"),
                                                 Qt::FindDirectChildrenOnly);
}

void Notice::place() {
    const QWidget *window = parentWidget();
    // Half the window but at least 420, and 20 px clear of either side: a window of 1000 gives
    // 500, 600 gives 420, 400 gives 360.
    const int width = qMin(window->width() - 40, qMax(420, window->width() / 2));
    setFixedWidth(width);
    adjustSize();
    move((window->width() - width) / 2, window->height() - height() - 24);
}

void Notice::mousePressEvent(QMouseEvent *) {
    deleteLater();
}

bool Notice::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The window still has to handle its own resize.
    return false;
}

} // namespace kavrano
