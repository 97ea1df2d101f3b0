/*
 * Holds the settings screen of the fiscal register and the function that runs one fiscal exchange
 * in front of the operator. The screen has two ways of saving: its model, limit and product name
 * fields are stored together by confirm(), while the two grids write each edited cell straight to
 * their tables. The exchange goes through fixed stages: prepare, ask the operator, submit, then
 * wait in a local event loop behind a progress window. It can end at each stage, and the result
 * returned tells the caller how.
 */
#include "billing/yazarkasa_frm.h"

#include "common/decimal.h"
#include "common/keypad_entry.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrano::billing {

namespace {

const QString Title = QStringLiteral("Yazar Kasa Ayarları");

// A table model whose listed columns cannot be edited.
class SettingsTable : public QSqlTableModel {
public:
    SettingsTable(QObject *parent, const QSqlDatabase &db) : QSqlTableModel(parent, db) {}
    // Holds one column at a time; a second call replaces the first. A fieldIndex() that finds
    // nothing passes -1, which locks no column.
    void setReadOnlyColumn(int column) { readOnly_ = column; }
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        // Only the editable flag is taken away, so the column can still be selected and read.
        Qt::ItemFlags f = QSqlTableModel::flags(index);
        if (index.column() == readOnly_)
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    int readOnly_ = -1;
};

// Shows only the named columns, in the given order of captions.
void showColumns(QSqlTableModel *model, QTableView *grid,
                 const QList<std::pair<const char *, QString>> &columns) {
    // Hiding everything first keeps columns that are not listed, such as keys, out of the
    // operator's sight. It needs the field list, so the model must have its table set before this
    // is called.
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    for (const auto &[name, caption] : columns) {
        const int c = model->fieldIndex(QLatin1String(name));
        // A name the table does not have is passed over, and the grid simply lacks that column.
        if (c < 0)
            continue;
        model->setHeaderData(c, Qt::Horizontal, caption);
        grid->setColumnHidden(c, false);
    }
}

QTableView *settingsGrid(QSqlTableModel *model, const QString &objectName, QWidget *parent) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setModel(model);
    grid->verticalHeader()->setDefaultSectionSize(44);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    // With all triggers on, a single tap on a cell opens its editor, which suits a touch screen.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return grid;
}

QLabel *caption(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSize(14);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The walk-in's tax number, typed on a keypad; empty when cancelled.
QString askTaxNumber(QWidget *parent) {
    // Runs a modal dialog built on the stack and blocks until it is closed. Accepting an empty
    // entry and cancelling both return an empty text, so the caller cannot tell them apart.
    const TextQuestion question = taxNumberQuestion();
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("vergiNo"));
    dialog.setWindowTitle(question.title);
    dialog.setModal(true);
    auto *entry = new QLineEdit(&dialog);
    entry->setObjectName(QStringLiteral("edVergiNo"));
    // Also holds for keypad input, because insert() respects the limit: a 21st character is
    // dropped.
    entry->setMaxLength(20);
    entry->setMinimumHeight(56);
    auto *keypad = new Keypad(&dialog);
    QPushButton *ok = keypad->addActionKey(QStringLiteral("Tamam"), QStringLiteral("btnTamam"));
    QPushButton *cancel = keypad->addActionKey(QStringLiteral("İptal"), QStringLiteral("btnIptal"));
    QObject::connect(keypad, &Keypad::keyPressed, entry, [entry](const QString &key) {
        // The keypad's decimal point has no place in a tax number, so that key is ignored.
        if (key != QLatin1String("."))
            entry->insert(key);
    });
    QObject::connect(keypad, &Keypad::backspacePressed, entry, &QLineEdit::backspace);
    QObject::connect(keypad, &Keypad::clearPressed, entry, &QLineEdit::clear);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(question.label, &dialog));
    layout->addWidget(entry);
    layout->addWidget(keypad);
    return dialog.exec() == QDialog::Accepted ? entry->text() : QString();
}

} // namespace

// ---- Settings screen -----------------------------------------------------------------------

yazarkasa_frm::yazarkasa_frm(QSqlDatabase db, QWidget *parent)
    : QDialog(parent), db_(std::move(db)), model_(new QComboBox(this)), limit_(new QLineEdit(this)),
      printNames_(new QCheckBox(QStringLiteral("Ürün Adı Yaz"), this)),
      status_(touchButton(QStringLiteral("Aktif"), this, 48)),
      confirm_(touchButton(QStringLiteral("Onayla"), this)),
      departments_(new SettingsTable(this, db_)), paymentTypes_(new SettingsTable(this, db_)),
      departmentGrid_(nullptr), paymentGrid_(nullptr) {
    setObjectName(QStringLiteral("yazarkasa_frm"));
    theme::markFullScreen(this);
    setWindowTitle(Title);
    // confirm() reports through this callable rather than calling the dialog directly, so it can
    // be replaced after construction.
    notify = [this](const Refusal &message) { TaskDialog::ask(message, this); };

    model_->setObjectName(QStringLiteral("cbKasaTipi"));
    model_->addItems(fiscalRegisterModels());
    model_->setMinimumHeight(48);
    limit_->setObjectName(QStringLiteral("edLimit"));
    limit_->setMinimumHeight(48);
    printNames_->setObjectName(QStringLiteral("cbUrunAdi"));
    status_->setObjectName(QStringLiteral("lblDurum"));
    confirm_->setObjectName(QStringLiteral("btnOnayla"));
    QPushButton *exit = touchButton(QStringLiteral("Çıkış"), this);
    exit->setObjectName(QStringLiteral("btnCikis"));

    // Names as the engines keep them, so the model finds the tables on both.
    departments_->setTable(QStringLiteral("q_yazarkasa_dep"));
    // Each cell goes to the database as soon as its edit is committed. Neither Onayla nor Çıkış
    // has a part in that, so leaving the screen does not take grid changes back.
    departments_->setEditStrategy(QSqlTableModel::OnFieldChange);
    // Must come before the fieldIndex() call below: the field list is read here, and without it
    // the name column would not be found and would stay editable.
    paymentTypes_->setTable(QStringLiteral("q_odemetipi"));
    paymentTypes_->setEditStrategy(QSqlTableModel::OnFieldChange);
    // The payment type's name is its key elsewhere; here only its register codes change.
    static_cast<SettingsTable *>(paymentTypes_)
        ->setReadOnlyColumn(paymentTypes_->fieldIndex(QStringLiteral("odemetipi")));
    departmentGrid_ = settingsGrid(departments_, QStringLiteral("gridDepartman"), this);
    paymentGrid_ = settingsGrid(paymentTypes_, QStringLiteral("gridOdeme"), this);
    showColumns(departments_, departmentGrid_,
                {{"DEPARTMENT", QStringLiteral("DEPARTMAN")},
                 {"kdv", QStringLiteral("KDV")},
                 {"KSM", QStringLiteral("KASA Dept.")}});
    showColumns(paymentTypes_, paymentGrid_,
                {{"odemetipi", QStringLiteral("Odeme Tipi Pos")},
                 {"ask_pwd", QStringLiteral("Kasa")},
                 {"kasasira", QStringLiteral("Kasa Banka Id")}});

    auto *keypad = new Keypad(this);
    // The keypad rewrites the whole text through the shared keypad functions instead of inserting
    // at the cursor. Clearing leaves "0", not an empty field.
    connect(keypad, &Keypad::keyPressed, limit_,
            [this](const QString &key) { limit_->setText(keypadPress(limit_->text(), key, {})); });
    connect(keypad, &Keypad::backspacePressed, limit_,
            [this] { limit_->setText(keypadBackspace(limit_->text())); });
    connect(keypad, &Keypad::clearPressed, limit_,
            [this] { limit_->setText(QStringLiteral("0")); });

    // Tapping the status button makes confirming possible again and rereads both tables. What has
    // been entered in the model, limit and product name fields stays as it is.
    connect(status_, &QPushButton::clicked, this, [this] {
        confirm_->setEnabled(true);
        reloadGrids();
    });
    connect(confirm_, &QPushButton::clicked, this, &yazarkasa_frm::confirm);
    // Leaving this way drops unsaved changes to the three fields; the next showing reads the
    // stored ones again.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *fields = new QGridLayout;
    fields->addWidget(caption(QStringLiteral("Kasa Tipi"), this), 0, 0);
    fields->addWidget(model_, 0, 1);
    fields->addWidget(caption(QStringLiteral("Fiş Limiti"), this), 1, 0);
    fields->addWidget(limit_, 1, 1);
    fields->addWidget(printNames_, 2, 1);
    fields->addWidget(status_, 3, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(keypad);
    left->addStretch();

    auto *departmentBox = new QGroupBox(QStringLiteral("Departman Tanımları"), this);
    (new QVBoxLayout(departmentBox))->addWidget(departmentGrid_);
    auto *paymentBox = new QGroupBox(QStringLiteral("Odeme Tipleri"), this);
    (new QVBoxLayout(paymentBox))->addWidget(paymentGrid_);
    auto *grids = new QVBoxLayout;
    grids->addWidget(departmentBox);
    grids->addWidget(paymentBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm_);
    buttons->addWidget(exit);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(grids, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
}

void yazarkasa_frm::showEvent(QShowEvent *event) {
    // Loading on show rather than in the constructor means that a dialog opened again starts from
    // the stored settings, with the confirm button that confirm() disabled switched on again.
    load();
    QDialog::showEvent(event);
}

void yazarkasa_frm::load() {
    status_->setText(QStringLiteral("Aktif"));
    theme::setRole(status_, theme::Role::Good);
    confirm_->setEnabled(true);
    const std::optional<FiscalRegisterSettings> settings = readFiscalRegisterSettings(db_);
    // Without stored settings no model is selected, the limit is empty and the box is unchecked. A
    // stored model that is not in the list also ends with no selection, as findText() gives -1.
    model_->setCurrentIndex(settings ? model_->findText(settings->model) : -1);
    limit_->setText(settings ? settings->limit.plainText(QLocale()) : QString());
    printNames_->setChecked(settings && settings->printNames);
    reloadGrids();
}

void yazarkasa_frm::reloadGrids() {
    departments_->select();
    paymentTypes_->select();
}

void yazarkasa_frm::confirm() {
    bool saved = false; // stays false when the save failed
    // The limit goes over as typed text; this screen does not check it itself.
    guarded(this, [&] {
        saved = saveFiscalRegisterSettings(db_, model_->currentText(), limit_->text(),
                                           printNames_->isChecked());
    });
    // After a failed save the dialog stays open with the entries in place, so the operator can
    // correct them and confirm again.
    if (!saved)
        return;
    confirm_->setEnabled(false);
    notify({Title, QString(), QStringLiteral("TAMAMLANDI "), QString(), {QStringLiteral("Tamam")}});
    accept();
}

// ---- The exchange on a screen --------------------------------------------------------------

FiscalResult runFiscalExchangeOnScreen(const QSqlDatabase &db, const FiscalRequest &request,
                                       QWidget *parent, std::chrono::milliseconds deadline) {
    // Shows the result's message, if it has one, and passes the result on unchanged, so the exits
    // that go through here need no message code of their own.
    const auto ended = [parent](const FiscalResult &result) {
        if (result.message)
            TaskDialog::ask(*result.message, parent);
        return result;
    };
    const FiscalPreparation prepared = prepareFiscal(db, request);
    if (prepared.finished())
        return ended(*prepared.result);
    // -1 stands for a question that was not put. Only answer 0, together with asksTaxNumber, opens
    // the tax number keypad; otherwise the number stays empty.
    int limitAnswer = -1;
    QString taxNumber;
    if (prepared.limitQuestion) {
        limitAnswer = TaskDialog::ask(*prepared.limitQuestion, parent);
        if (limitAnswer == 0 && prepared.asksTaxNumber)
            taxNumber = askTaxNumber(parent);
    }
    const std::optional<FiscalBuyer> buyer =
        answerFiscalQuestions(prepared, limitAnswer, taxNumber);
    // No buyer means the exchange is given up. Nothing has been submitted at this point, and no
    // message is shown.
    if (!buyer)
        return FiscalResult::refused();
    // A value here is a refusal and ends the exchange; an empty optional means that the request
    // went in and its outcome has to be waited for.
    if (const std::optional<FiscalResult> refused = submitFiscal(db, request, *buyer))
        return ended(*refused);

    FiscalWait wait(db, request.billNumber, deadline);
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("yakasaBekle"));
    // The operator gets no cancel button: the loop below is ended by FiscalWait::finished, not by
    // the progress window.
    progress.setCancelButton(nullptr);
    // The bar counts milliseconds, so a deadline of 60 seconds gives a range of 0 to 60000. The
    // count has to fit an int.
    progress.setRange(0, static_cast<int>(deadline.count()));
    // Shows the window at once; by default Qt holds it back for the first few seconds.
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, &progress, [&] {
        // Elapsed time is the deadline less what remains: with 45000 of 60000 ms left the bar
        // stands at 15000.
        progress.setValue(static_cast<int>((deadline - wait.remaining()).count()));
    });
    QEventLoop loop;
    // Connected before start() so that the signal finds its receiver. quit() acts only on a loop
    // that is already running, so the wait has to finish from within exec().
    QObject::connect(&wait, &FiscalWait::finished, &loop, &QEventLoop::quit);
    wait.start();
    ticker.start();
    progress.show();
    loop.exec();
    // Stopped before the window closes, so that no late tick updates a closed progress window.
    ticker.stop();
    progress.close();
    // Should the loop end without a result, the caller gets a refusal rather than an empty value.
    return ended(wait.result().value_or(FiscalResult::refused()));
}

} // namespace kavrano::billing
