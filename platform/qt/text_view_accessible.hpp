#pragma once
// What assistive technology (a screen reader over AT-SPI) sees of a TextView: an editable,
// multi-line text whose characters are those the view shows, every line break (CR LF, LF, CR)
// being the one character "\n", with its caret, its selection, its characters, words, sentences
// and lines and where each is drawn, and edits that go through the view's own edit path as the
// user's. It answers as Qt's plain-text editor answers for the same text (lines as that
// editor's without wrapping), and never copies the document: every call reads only the part it
// is asked about, through the line index.
//
// Offsets count characters (code points), as AT-SPI does and as Qt's bridge hands them on
// unchanged; Qt's own editors count UTF-16 units, which differ only after a character beyond
// the BMP (an emoji is one character here, two units there). Offsets in a UTF-8 document are
// counted from the start of the text.
#include <QAccessible>

namespace kr::platform {

class TextView;

// Where a text view's news for assistive technology (edits, caret, selection) goes: to Qt's
// accessibility, which passes it on while a reader listens. Tests, which run with no reader,
// listen here themselves.
struct ReaderNews {
    bool (*listening)() = &QAccessible::isActive;
    void (*tell)(QAccessibleEvent*) = &QAccessible::updateAccessibility;
};
ReaderNews& readerNews();

// Makes Qt's accessibility answer for `view` through the text view's own interface: installs
// its factory the first time, and drops an interface a listening reader may have had Qt make
// for the widget while it was still being built (before it was a TextView).
void adoptAccessibility(TextView& view);

}  // namespace kr::platform
