#pragma once
// What a screen reader finds of the windows: each form's window is a frame or a dialog named
// by its title, controls that are hidden are not there at all, a button can be pressed through
// it only where a user could press it, and every box is named by its label (or its design's
// name). Access keys: every button, check box and option button of a shown window whose
// caption has none gets one of its own letters.
#include <QChar>
#include <QString>

class QWidget;

namespace kr::platform {
class Form;
namespace qt_internal {
class FormWindow;

// ---- qt_accessible.cpp ----

// Makes the window's own accessible interfaces the ones its widgets answer with. Called for a
// window before its controls are made, again for each: the first call for a window replaces
// what a screen reader may have asked of it while the window was still being set up.
void adoptAccessibility(FormWindow* w);

// A control of a shown window appeared or went: a reader that keeps the tree hears of it as of
// a new or a removed child.
void announceShown(QWidget* control, bool shown);

// A caption without its access-key marks: "&Tallenna" reads "Tallenna", "A && B" "A & B".
QString withoutAccessKey(const QString& caption);
// The letter after a single '&' ("&&" is an ampersand), or a null QChar.
QChar accessKeyOf(const QString& caption);

// ---- qt_controls.cpp ----

// The names of the window's boxes from their labels, and the access keys of its buttons, check
// boxes and option buttons, as the window is shown.
void describeWindow(FormWindow* w, Form& f);

}  // namespace qt_internal
}  // namespace kr::platform
