/*
 * Gives the whole application one dark, touch-sized look. apply sets the style, palette, font and
 * style sheet on the application and installs one event filter there. setRole, setBig and
 * markFullScreen put dynamic properties on a widget, and selectors in the sheet turn those into
 * colours, sizes and borders. The filter follows dialogs as they show and hide: one marked as
 * whole-window takes the geometry of the window behind it, while others get a half-transparent
 * shade laid over that window.
 */
#include "common/widgets/theme.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <iterator>

namespace kavrano::theme {

namespace colour {
// The sheet spells its shades out and does not call these functions, so a shade changed here has
// to be changed there too: background is #151b24 there, surface #1f2733, raised #2c3747, border
// #3b4960, text #f2f4f7.
QColor background() { return QColor(0x15, 0x1b, 0x24); }
QColor surface() { return QColor(0x1f, 0x27, 0x33); }
QColor raised() { return QColor(0x2c, 0x37, 0x47); }
QColor border() { return QColor(0x3b, 0x49, 0x60); }
QColor text() { return QColor(0xf2, 0xf4, 0xf7); }
QColor muted() { return QColor(0x9a, 0xa6, 0xb5); }
QColor accent() { return QColor(0xe0, 0xa5, 0x26); }
QColor send() { return QColor(0x1f, 0x5f, 0xae); }
QColor pay() { return QColor(0x1f, 0x8a, 0x4c); }
QColor danger() { return QColor(0xa8, 0x2e, 0x2e); }
QColor tableFree() { return QColor(0x2a, 0x33, 0x40); }
QColor tableOpen() { return QColor(0x1d, 0x6b, 0x45); }
QColor tableUnsent() { return QColor(0xb0, 0x6a, 0x10); }
QColor tableBilled() { return QColor(0x1f, 0x55, 0x9c); }
QColor tableBlocked() { return QColor(0x8f, 0x24, 0x24); }
QColor selection() { return QColor(0xf0, 0xc3, 0x5a); }
QColor lineSent() { return QColor(0xcc, 0xff, 0x99); }
QColor lineReturned() { return QColor(0xff, 0xf1, 0x76); }
// Eight shades in turn: index 7 gives the last, 8 the first again and 9 the second. A negative
// index is taken as 0; left negative, it would become a huge unsigned number in the remainder with
// std::size.
QColor groupTile(int index) {
    static const QColor tiles[] = {QColor(0xd9, 0x6b, 0x2b), QColor(0x2f, 0x8f, 0x5b),
                                   QColor(0x2f, 0x78, 0xd0), QColor(0x9b, 0x4d, 0xca),
                                   QColor(0xc0, 0x39, 0x4b), QColor(0x1f, 0x9e, 0x9e),
                                   QColor(0xb8, 0x8a, 0x1a), QColor(0x6b, 0x7a, 0x8f)};
    return tiles[qMax(0, index) % std::size(tiles)];
}
} // namespace colour

namespace {

// Not "fullScreen": QWidget has a read-only property of that name, which setProperty cannot set.
const char *const WholeWindow = "wholeWindow";

// One sheet for the whole program. Sizes are for fingers: 48 px targets at the least.
const char *sheet = R"(
QDialog { border: 2px solid #e0a526; }
QDialog[wholeWindow="true"] { border: none; }
QPushButton, QToolButton { background: #2c3747; color: #f2f4f7; border: 1px solid #3b4960;
  border-radius: 10px; padding: 2px 8px; font-weight: bold; }
QDialogButtonBox QPushButton, QMessageBox QPushButton { min-height: 48px; min-width: 120px; }
QPushButton:pressed, QToolButton:pressed { background: #45546b; }
QPushButton:checked, QToolButton:checked { background: #e0a526; color: #151b24; border-color: #f0c35a; }
QPushButton[role="send"] { background: #1f5fae; border-color: #2f78d0; }
QPushButton[role="send"]:pressed { background: #174a88; }
QPushButton[role="pay"] { background: #1f8a4c; border-color: #29a35c; }
QPushButton[role="pay"]:pressed { background: #17703d; }
QPushButton[role="danger"] { background: #8f2a2a; border-color: #b03a3a; }
QPushButton[role="danger"]:pressed { background: #6e1f1f; }
QPushButton[role="accent"] { background: #e0a526; color: #151b24; border-color: #f0c35a; }
QLabel[role="display"] { background: #fbfbfb; color: #c01818; font-size: 28pt; font-weight: bold;
  border: 3px solid #3a475a; border-radius: 12px; padding: 4px 12px; }
QPushButton[role="display"] { background: #fbfbfb; color: #c01818; font-size: 28pt;
  border: 3px solid #3a475a; border-radius: 12px; }
QPushButton:disabled, QToolButton:disabled, QPushButton[role]:disabled {
  background: #181e27; color: #465162; border: 1px dashed #2a3340; }
QPushButton[key="true"] { font-size: 20pt; }
QPushButton[big="true"] { font-size: 20pt; min-height: 72px; }
QLabel[role="title"] { font-size: 18pt; font-weight: bold; color: #f2f4f7; }
QLabel[role="banner"] { font-size: 18pt; font-weight: bold; color: #151b24; background: #f0c35a;
  border-radius: 8px; padding: 2px 8px; }
QLabel[role="good"] { background: #1f8a4c; color: #ffffff; font-weight: bold; padding: 4px 10px;
  border-radius: 6px; }
QLabel[role="caption"] { font-size: 12pt; color: #9aa6b5; }
QLabel[role="figure"], QLineEdit[role="figure"] { font-size: 24pt; font-weight: bold; color: #f0c35a; }
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QTextEdit, QPlainTextEdit {
  background: #1f2733; color: #f2f4f7; border: 1px solid #3b4960; border-radius: 8px;
  padding: 2px 8px; min-height: 40px; selection-background-color: #2f4a6d; }
QLineEdit[role="status"] { font-size: 12pt; min-height: 26px; padding: 0 4px; }
QLineEdit[readOnly="true"] { background: #10151d; border-color: #263040; font-weight: bold; }
QLineEdit[role="display"] { background: #fbfbfb; color: #c01818; font-size: 30pt; font-weight: bold;
  border: 3px solid #3a475a; border-radius: 12px; padding: 6px 16px; min-height: 64px;
  lineedit-password-character: 9679; }
QLineEdit[role="display"]:focus { border-color: #e0a526; }
QFrame[role="panel"] { background: #1f2733; border: 1px solid #2e3a4b; border-radius: 18px; }
QWidget[role="alert"] { background: #b3261e; border: 2px solid #f2b8b5; border-radius: 10px; }
QLabel[role="alert"] { background: transparent; border: none; color: white; font-size: 15pt;
  font-weight: bold; padding: 14px 22px; }
QLineEdit:focus, QComboBox:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid #e0a526; }
QLineEdit:disabled, QComboBox:disabled { color: #465162; }
QComboBox QAbstractItemView { background: #1f2733; color: #f2f4f7; selection-background-color: #2f4a6d; }
QComboBox::drop-down { width: 40px; border: none; }
QCheckBox, QRadioButton { spacing: 10px; min-height: 44px; }
QCheckBox::indicator, QRadioButton::indicator, QTableView::indicator, QTreeView::indicator {
  width: 28px; height: 28px; border: 2px solid #9aa6b5; border-radius: 6px; background: #10151d; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked, QTableView::indicator:checked,
QTreeView::indicator:checked { background: #e0a526; border-color: #f0c35a; }
QTreeView::item { min-height: 44px; }
QCheckBox:disabled, QRadioButton:disabled { color: #465162; }
QTabWidget::pane { border: 1px solid #2e3a4b; border-radius: 8px; background: #1f2733; top: -1px; }
QTabBar::tab { background: #253041; color: #c9d2de; min-height: 40px; padding: 0 16px;
  border-top-left-radius: 8px; border-top-right-radius: 8px; margin-right: 3px; }
QTabBar::tab:selected { background: #2f4a6d; color: #ffffff; font-weight: bold; }
QTableView, QTreeView, QListView { background: #1f2733; alternate-background-color: #232c39;
  color: #f2f4f7; border: 1px solid #2e3a4b; gridline-color: #2e3a4b;
  selection-background-color: #2f4a6d; selection-color: #ffffff; }
QHeaderView::section { background: #2c3747; color: #c9d2de; font-size: 12pt; padding: 4px 6px;
  border: none; border-right: 1px solid #1f2733; }
QTableCornerButton::section { background: #2c3747; border: none; }
QProgressBar { background: #10151d; border: 1px solid #3b4960; border-radius: 6px;
  color: #f2f4f7; text-align: center; min-height: 28px; }
QProgressBar::chunk { background: #2f78d0; border-radius: 5px; }
QScrollBar:vertical { width: 24px; background: #151b24; }
QScrollBar:horizontal { height: 24px; background: #151b24; }
QScrollBar::handle { background: #3b4960; border-radius: 8px; min-height: 40px; min-width: 40px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QListWidget[role="tabs"] { background: transparent; border: none; }
QListWidget[role="tabs"]::item { background: #253041; color: #e3e8ef; border: 1px solid #3b4960;
  border-radius: 10px; font-weight: bold; }
QListWidget[role="tabs"]::item:selected { background: #e0a526; color: #151b24; border-color: #f0c35a; }
QToolTip { background: #2c3747; color: #f2f4f7; border: 1px solid #3b4960; }
)";

// Fusion, told how large the sheet draws tick boxes: item views lay out an item's text after
// the style's own indicator size, and would otherwise write under the sheet's larger box.
class TouchStyle : public QProxyStyle {
public:
    TouchStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        // Width and height get the same answer because the box is square: 28 px plus a border of 2
        // px on both sides makes 32. A box resized in the sheet needs IndicatorSize changed with
        // it.
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
            return IndicatorSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    static constexpr int IndicatorSize = 32; // the sheet's 28 px box and its 2 px border
};

// Colours for what widgets paint without a rule in the sheet. Some literal shades recur there:
// #232c39 for alternate rows, #2f4a6d for selections.
QPalette darkPalette() {
    using namespace colour;
    QPalette p;
    p.setColor(QPalette::Window, background());
    p.setColor(QPalette::WindowText, text());
    p.setColor(QPalette::Base, surface());
    p.setColor(QPalette::AlternateBase, QColor(0x23, 0x2c, 0x39));
    p.setColor(QPalette::Text, text());
    p.setColor(QPalette::Button, raised());
    p.setColor(QPalette::ButtonText, text());
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x4a, 0x6d));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, raised());
    p.setColor(QPalette::ToolTipText, text());
    p.setColor(QPalette::PlaceholderText, muted());
    p.setColor(QPalette::Link, QColor(0x6f, 0xb0, 0xff));
    const QColor dimmed(0x46, 0x51, 0x62);
    // Set after the general colours: setColor without a group writes to all groups, so it would
    // overwrite these disabled ones.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x18, 0x1e, 0x27));
    return p;
}

// Dims the window behind every prompt, and sizes the dialogs that take a whole window.
class DialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    // Sits on the application, so events pass through here before the objects get them; the type
    // is tested first to let the others go at once. Each path returns false, so the dialog still
    // gets its event.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        // The parent may be a small widget inside a window; the shade has to cover the whole
        // window. Without a parent there is nothing to shade.
        QWidget *behind = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        const bool fullScreen = dialog->property(WholeWindow).toBool();
        // A whole-window dialog covers what is behind it and gets no shade; with no visible window
        // behind, it takes the available area of its screen. For the others, the contains test
        // keeps a second show event from adding another shade.
        if (event->type() == QEvent::Show) {
            if (fullScreen)
                dialog->setGeometry(behind && behind->isVisible()
                                        ? behind->geometry()
                                        : dialog->screen()->availableGeometry());
            else if (behind && behind->isVisible() && !shades_.contains(dialog))
                addShade(dialog, behind);
        } else {
            removeShade(dialog);
        }
        return false;
    }

private:
    // The cover is a child of the window behind, so it moves with that window and is deleted with
    // it. It takes its size once, at the moment the dialog shows.
    void addShade(QDialog *dialog, QWidget *behind) {
        auto *cover = new QWidget(behind);
        cover->setObjectName(QStringLiteral("kavranoShade"));
        // Mouse events go past the cover to what lies under it; it is there for looks and blocks
        // nothing itself.
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover->setAutoFillBackground(true);
        QPalette p = cover->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 0, 150));
        cover->setPalette(p);
        cover->setGeometry(behind->rect());
        cover->show();
        cover->raise();
        // A dialog deleted while shown sends no hide we could still recognise.
        connect(dialog, &QObject::destroyed, cover, &QObject::deleteLater);
        // By now the dialog is no longer a QDialog, so its pointer serves as a key alone. Removing
        // it keeps a later dialog at the same address from looking already shaded.
        connect(dialog, &QObject::destroyed, this, [this, dialog] { shades_.remove(dialog); });
        shades_.insert(dialog, cover);
    }
    // take gives a null pointer for a dialog that had no shade, and for a cover already deleted
    // with its window, which the QPointer notices; in both cases nothing is left to do.
    void removeShade(QDialog *dialog) {
        if (QPointer<QWidget> cover = shades_.take(dialog))
            delete cover.data();
    }

    QHash<QDialog *, QPointer<QWidget>> shades_;
};

} // namespace

// Can be called again: style, palette, font and sheet are then set anew, while the watcher stays
// the one made first.
void apply(QApplication &application) {
    application.setStyle(new TouchStyle);
    application.setPalette(darkPalette());
    QFont font = QApplication::font();
    font.setPointSize(14);
    application.setFont(font);
    // Read as Latin-1, so the sheet has to keep to ASCII; the password dot is given there by its
    // number, 9679.
    application.setStyleSheet(QLatin1String(sheet));
    static DialogWatcher *watcher = nullptr;
    // A second watcher would lay a second shade over the same window, since each keeps its own
    // shades_.
    if (!watcher) {
        watcher = new DialogWatcher(&application);
        application.installEventFilter(watcher);
    }
}

void setRole(QWidget *widget, Role role) {
    // Indexed by the number of the role, so the order has to follow the enum and a new role needs
    // its name at the same place: number 3 gives "danger", which the sheet matches as
    // [role="danger"]. The empty name matches none of the named roles. "tabs" and "status" in the
    // sheet have no entry here; TabList sets "tabs" itself.
    static const char *names[] = {"",       "send",    "pay",     "danger",  "accent", "title",
                                  "figure", "caption", "display", "banner", "panel",  "alert", "good"};
    widget->setProperty("role", QLatin1String(names[int(role)]));
    // A role changed after the widget was polished needs the sheet applied again.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setBig(QWidget *button) {
    // Kept apart from role, so a button can be big and have a role at once. Polished again for the
    // same reason as in setRole.
    button->setProperty("big", true);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// Call it before the dialog shows: the watcher reads the mark at the show event, and the sheet is
// not applied again here to drop the border.
void markFullScreen(QWidget *dialog) {
    dialog->setProperty(WholeWindow, true);
}

} // namespace kavrano::theme
