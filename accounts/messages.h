// The one-button messages of the account screens.
#pragma once

#include "common/refusal.h"

namespace kavrano::accounts {

inline Refusal message(const QString &title, const QString &content) {
    return {title, QString(), content, QString(), {QStringLiteral("Tamam")}};
}

} // namespace kavrano::accounts
