// Colours of halls and tables as the map reads them: red in the low byte of an integer.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <optional>

class QWidget;

namespace kavrano::admin {

// The stored colour; none for text that is no integer.
std::optional<QColor> colourOf(const QString &stored);
// The colour picker of "Renk": the colour to store; empty when cancelled.
std::optional<QString> pickColour(const QString &stored, QWidget *parent);
// A small picture of the colour, for a button or a cell; blank for none.
QIcon swatch(const std::optional<QColor> &colour);

} // namespace kavrano::admin
