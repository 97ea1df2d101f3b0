// "Kullanıcı Ayarları": the terminal settings rows, one terminal at a time.
#pragma once

#include "admin/terminal_settings.h"
#include "common/session.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kavrano {
class ScreenKeyboard;
}

namespace kavrano::admin {

class clayar_frm : public QDialog {
    Q_OBJECT
public:
    explicit clayar_frm(Session &session, QWidget *parent = nullptr);

    // The row shown (0-based, -1 when there is none) and how many there are.
    int currentIndex() const { return current_; }
    int rowCount() const { return int(rows_.size()); }
    // The settings edited on the shown row and not saved yet.
    TerminalValues pendingChanges() const;
    // How many columns the settings take now (two, or three on a wide screen).
    int fieldColumns() const { return columns_; }

public slots:
    // Closing with unsaved edits asks whether to save them first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFields();
    void arrange();
    // Reads the rows again and shows the one of `key` (else the one at `fallbackIndex`).
    void reload(qint64 key, int fallbackIndex = 0);
    void showRow();
    void updateButtons();
    void moveTo(int index);
    bool leaveRow(); // false: the operator stays on the row
    bool save();     // false: refused or failed, the edits stay
    void saveClicked();
    void removeClicked();
    void addClicked();
    void setKeypadTarget(QLineEdit *field);
    void keypadKey(const QString &key);

    Session &session_;
    QList<TerminalRow> rows_;
    QStringList halls_;
    int current_ = -1;
    int columns_ = 0;

    // Per setting: its caption (none for a flag) and its editor, by column.
    QHash<QString, QLabel *> captions_;
    QHash<QString, QWidget *> editors_;
    QHash<QString, QCheckBox *> flags_;
    QHash<QString, QLineEdit *> fields_; // numbers, texts and the code
    QComboBox *hall_ = nullptr;          // dpos
    QLineEdit *code_ = nullptr;          // garsonkodu: typed, never shown
    QPushButton *clearCode_ = nullptr;
    bool codeCleared_ = false;

    QGridLayout *grid_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QLineEdit *key_;
    QLabel *counter_;
    QLabel *keypadTarget_;
    QLineEdit *numberTarget_ = nullptr;
    bool replaceOnKey_ = false;
    ScreenKeyboard *keyboard_;
    QPushButton *first_;
    QPushButton *previous_;
    QPushButton *next_;
    QPushButton *last_;
    QPushButton *save_;
    QPushButton *delete_;
    QPushButton *addTerminal_;
};

} // namespace kavrano::admin
