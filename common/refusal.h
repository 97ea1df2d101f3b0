// What logic returns when it will not do what was asked: the texts of the dialog a screen
// shows (one task-dialog widget shows every refusal), and that the command line prints.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano {

struct Refusal {
    QString title;       // window caption, mostly "D I K K A T" or "DIKKAT"
    QString instruction; // the large first line
    QString content;     // the message itself
    QString details;     // shown on request; empty = none
    QStringList buttons{QStringLiteral("Tamam")};

    // The one line the command line prints: the system's own text, nothing added.
    QString text() const {
        QStringList parts;
        for (const QString &part : {instruction, content})
            if (!part.isEmpty())
                parts << part;
        return parts.join(QLatin1Char(' '));
    }
};

// The outcome of an action: done, or refused with the texts to show.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::optional<Refusal> refusal;
    static Outcome done(T v) { return Outcome{std::move(v), std::nullopt}; }
    static Outcome refused(Refusal r) { return Outcome{std::nullopt, std::move(r)}; }
    bool ok() const { return value.has_value(); }
};

} // namespace kavrano
