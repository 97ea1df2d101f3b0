// "Yeni Müşteri Kaydı": a customer added from the main screen or the selection screen.
#pragma once

#include "common/refusal.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::accounts {

struct NewCustomer {
    QString code; // "Hesap Kodu": shown, not stored
    QString name;
    QString phone; // also the account number HESNO
    QString fax;
    QString address;
    QString taxOffice;
    QString taxNumber;
    bool phoneAsCode = true; // "Cari Kodu": the phone is the accounting code too
};

struct NewCustomerResult {
    enum Kind {
        Added,
        NameMissing,  // focus the name, no message
        PhoneMissing, // refusal
        NameTaken     // focus the name, no message
    } kind = Added;
    std::optional<Refusal> refusal;
};

// "Ekle": a customer of the group "MUSTERI" with no credit limit (-1). A name that an
// account already has is not added; a phone that one has is (both then share the code).
NewCustomerResult addCustomer(const QSqlDatabase &db, const NewCustomer &customer);

} // namespace kavrano::accounts
