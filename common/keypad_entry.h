// The rules of the on-screen numeric keypads: what a key does to the entry.
#pragma once

#include <QString>

namespace kavrano {

struct KeypadRules {
    int maxLength = 18;            // keys are ignored once the entry is this long
    bool commaBlocksPoint = false; // a "." after a trailing "," does nothing (login)
};

// Applies a key ("0".."9", "00", ".") to the entry: an empty entry counts as "0"; on "0"
// the key "0" does nothing, "." keeps the zero ("0."), any other key replaces it.
QString keypadPress(const QString &entry, const QString &key, const KeypadRules &rules);
// Back-space: removes the last character unless the entry is "0"; empty becomes "0".
QString keypadBackspace(const QString &entry);

} // namespace kavrano
