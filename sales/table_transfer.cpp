#include "sales/table_transfer.h"

namespace kavrano::sales {

TransferStart transferStart(const QSqlDatabase &, const TablePlace &, TransferKind) {
    return TransferStart::Nothing;
}

TransferResult masatransfer(const Session &, const TablePlace &, const TablePlace &,
                            TransferQuestions &, const QDateTime &) {
    return {};
}

TransferResult uruntransfer(const Session &, const TablePlace &, qint64, const TablePlace &,
                            TransferQuestions &, const QDateTime &) {
    return {};
}

} // namespace kavrano::sales
