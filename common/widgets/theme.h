// The one look of every screen: a dark palette, one style sheet, and colours by meaning.
// Screens give a control a role; the theme decides what the role looks like.
#pragma once

#include <QColor>

class QApplication;
class QWidget;

namespace kavrano::theme {

// What a control means to the operator; one colour each, the same on every screen.
enum class Role {
    Normal,
    Send,    // to the kitchen: blue
    Pay,     // settling money: green
    Danger,  // destroys or cancels: red, kept apart from the main actions
    Accent,  // the one thing the screen is for (the keypad's result, a selected option)
    Title,   // a screen's or a prompt's heading (labels)
    Figure,  // a large amount (labels, read-only fields)
    Caption, // a small, quiet label above a figure
    Display, // the keypad's result panel: dark figures on white
    Banner,  // the table a screen acts on, large (labels)
    Panel,   // a raised card on the screen's background (frames)
    Alert,   // a refusal that needs no answer: white on red (labels and their frame)
    Good,    // a state that is as it should be: white on green (labels)
};

// Fusion style, the palette, the style sheet, the base font, and the dimmed backdrop behind
// every prompt. Called once by the program and by every screen test.
void apply(QApplication &application);

// Gives `widget` a role; safe before or after it is shown.
void setRole(QWidget *widget, Role role);

// The one button a screen is for ("Ekle", "Hesap Al"): larger than the others on its row.
void setBig(QWidget *button);

// A dialog that takes its parent window's whole area (order entry, payment, lists), rather
// than a prompt that floats over a dimmed screen.
void markFullScreen(QWidget *dialog);

// Colours for what screens paint themselves (map cells, tiles).
namespace colour {
QColor background();
QColor surface();
QColor raised();
QColor border();
QColor text();
QColor muted();
QColor accent();
QColor send();
QColor pay();
QColor danger();
// Table map cells by state.
QColor tableFree();
QColor tableOpen();
QColor tableUnsent();
QColor tableBilled();
QColor tableBlocked();
QColor selection();
// The table's lines: sent on lime, returned on yellow (dark text on both).
QColor lineSent();
QColor lineReturned();
// Order entry's group tiles, in turn: a waiter finds a group by its colour.
QColor groupTile(int index);
} // namespace colour

} // namespace kavrano::theme
