/*
 * Checks a new customer's name and phone and inserts the record in one transaction. The outcome
 * comes back as a result kind, and a message is attached for a missing phone alone; a missing or
 * taken name is left to the caller to handle.
 */
#include "accounts/new_customer.h"

#include "accounts/messages.h"
#include "common/database.h"

namespace kavrano::accounts {

// The statement writes every field as text, an empty one as ''.
static QString text(const QString &value) {
    // Qt binds a null QString as SQL NULL, so it is swapped for an empty string that is not null.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

NewCustomerResult addCustomer(const QSqlDatabase &db, const NewCustomer &customer) {
    const QString name = customer.name.trimmed();
    const QString phone = customer.phone.trimmed();
    // The name is tested first: with both fields blank the result is NameMissing, without a
    // message.
    if (name.isEmpty())
        return {NewCustomerResult::NameMissing, std::nullopt};
    if (phone.isEmpty())
        return {NewCustomerResult::PhoneMissing,
                message(QStringLiteral("DIKKAT"), QStringLiteral("Telefon veya Kod Yazınız "))};
    // Opened before the name lookup, because PostgreSQL holds the table lock until the transaction
    // ends; lookup and insert must both fall inside it. The mode conflicts with itself but lets
    // plain reads through.
    db::Transaction tx(db);
    // Two terminals adding the same name at once: the second waits and then finds it.
    if (db::engineOf(db) == db::Engine::PostgreSQL)
        db::exec(db, QStringLiteral("LOCK TABLE Q_Customer IN SHARE ROW EXCLUSIVE MODE"));
    if (db::scalar(db, QStringLiteral("SELECT CARIHESAP_ID FROM Q_Customer WHERE HESADI = :n"),
                   {{QStringLiteral("n"), name}})
            .isValid())
        return {NewCustomerResult::NameTaken, std::nullopt};
    db::exec(
        db,
        QStringLiteral("INSERT INTO Q_Customer (muhasebekodu, ustlimit, HESADI, Grup, Telefon, "
                       "Fax, Adres, Verda, Verno, HESNO) VALUES (:code, :limit, :name, "
                       ":grup, :phone, :fax, :address, :office, :number, :hesno)"),
        {{QStringLiteral("code"), customer.phoneAsCode ? phone : QString(QLatin1String(""))},
         {QStringLiteral("limit"), QStringLiteral("-1")},
         {QStringLiteral("name"), name},
         {QStringLiteral("grup"), QStringLiteral("MUSTERI")},
         {QStringLiteral("phone"), phone},
         {QStringLiteral("fax"), text(customer.fax)},
         {QStringLiteral("address"), text(customer.address)},
         {QStringLiteral("office"), text(customer.taxOffice)},
         {QStringLiteral("number"), text(customer.taxNumber)},
         {QStringLiteral("hesno"), phone}});
    tx.commit();
    return {NewCustomerResult::Added, std::nullopt};
}

} // namespace kavrano::accounts
