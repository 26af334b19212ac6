#pragma once

class QWidget;

namespace velmora {

// Windows carry a help context number; F1 shows the shipped page of the window in front.
void setHelpContext(QWidget *window, int context);
int helpContextOf(const QWidget *window); // 0 when the window and its parents carry none

// Opens (or raises) the help window on the page of `context`; an unknown context shows the
// main page.
void showHelp(int context, QWidget *parent = nullptr);

// The help context of the window in front: the active modal dialog, else the active window of
// the application (for an MDI frame, its active child).
int helpContextInFront();

} // namespace velmora
