// Clearing a settled table (`temizle`): its discount record, header figures, lines, queues
// and working rows go; in a hall that opens tables on demand (masaac) the header goes too.
// Runs inside the settlement's transaction.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kavrano::payment {

struct Clearing {
    bool removeHeader = false; // the hall's masaac
    // The payment screens' Q_sanal rows of the table, every terminal's: the bill they were
    // for is gone. Quick payment leaves them.
    bool workingRows = true;
};

// Throws db::Error.
void temizle(const QSqlDatabase &db, const QString &hall, const QString &table,
             const Clearing &clearing);

} // namespace kavrano::payment
