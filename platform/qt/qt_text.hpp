#pragma once
// Text stores that keep a text box's text in its Qt widget, so a large document lives once.
// The multi-line box's widget holds the model's bytes themselves (text_view.hpp); a one-line
// box maps them onto its QLineEdit character for character.
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms.hpp"
#include "platform/qt/text_view.hpp"
#include "text/utf8.hpp"

namespace kr::platform {

// The symbols a lone CR, a lone LF and a zero byte show as in a one-line text box: signs the
// usual monospaced fonts have and Windows-1252 has not, so that they map back unambiguously.
// (A multi-line box shows every CR, LF and CR LF as a line break, and a zero byte as kNulSymbol.)
inline constexpr char16_t kCrSymbol = 0x2190;   // ←
inline constexpr char16_t kLfSymbol = 0x2193;   // ↓
inline constexpr char16_t kNulSymbol = 0x2205;  // ∅

// Runs a call into the model from a Qt event or signal. An exception must never unwind
// through Qt's event loop: one that escapes is reported on stderr and the program goes on.
void reportEscaped(const char* where) noexcept;
template <class F> void guarded(const char* where, F&& f) noexcept {
    try {
        f();
    } catch (...) {
        reportEscaped(where);
    }
}

// Model text to widget text: CR LF becomes '\n' when `breaks` and stays two symbols
// otherwise; a lone CR or LF becomes its symbol.
QString toWidgetText(std::string_view ansi, bool breaks);
// Widget text to model text: '\n' and the paragraph separator become CR LF, the symbols
// their bytes, characters the code page lacks '?' (one per UTF-16 unit, so lengths agree).
std::string fromWidgetText(QStringView text);
// Windows-1252 text for the host's clipboard: a CR LF line break is the host's LF, a lone CR
// or LF or a zero byte its symbol.
QString toHostText(std::string_view ansi);
// Text from the host as Windows-1252 text: any line break (CR LF, LF, CR, the paragraph
// separator) is CR LF, the symbols are their bytes, and each character the code page lacks
// is one '?'.
std::string fromHostText(QStringView text);

// ---- The text of a multi-line box, going in and out ----

using text::kReplacementChar;
using text::readUtf8;
using text::Utf8Char;
// Appends a code point to a QString (two units beyond the BMP).
void appendCodePoint(QString& out, char32_t code);

// Text going into a document: each line break in it (CR LF, CR, LF, U+2028, U+2029) becomes
// `lineBreak`, each other character its UTF-8 sequence or its Windows-1252 byte. Returns false
// when a Windows-1252 document cannot take a character: `foreign` then holds each such
// character once, as UTF-8, in the order they came, and `out` is incomplete.
bool toDocumentBytes(QStringView text, bool utf8, std::string_view lineBreak, std::string& out,
                     std::string* foreign = nullptr);
// Text going out of a document (a copy, the PRIMARY selection): its characters decoded, each
// line break (CR LF, CR, LF) one '\n'; in UTF-8, a byte that is no character is U+FFFD.
QString fromDocumentBytes(std::string_view bytes, bool utf8);

// The store of a multi-line text box: the text lives in its widget, a TextView, which holds
// the bytes themselves. The store creates its widget at once (the store exists before the
// window does); the backend adopts the widget into the window when it builds it. An
// unadopted widget belongs to the store, an adopted one to its window.
//
// The program's own edits (a replaced selection, a paste through the menu, the UTF-8 repair)
// are steps of the widget's history, which one undo each takes back; a text set whole (a
// document opened, the box cleared) starts the history anew. Positions and the program's
// edits are bytes in the document's encoding; the encoding and the line break the store is
// given decide how the widget shows the bytes and what typed and pasted text becomes. Text
// that a Windows-1252 document cannot hold asks onForeignCharacters before it goes in.
class QtTextStore : public TextStore {
public:
    explicit QtTextStore(Control& owner);
    ~QtTextStore() override;
    QtTextStore(const QtTextStore&) = delete;
    QtTextStore& operator=(const QtTextStore&) = delete;

    TextView* widget() const { return widget_; }

    std::string text() const override;
    std::int64_t length() const override;
    void setText(std::string_view text) override;
    std::int64_t selStart() const override;
    std::int64_t selLength() const override;
    void setSelection(std::int64_t start, std::int64_t length) override;
    std::string selText() const override;
    void replaceSelection(std::string_view text) override;
    bool equals(std::string_view other) const override;
    void withText(std::string_view ending, const std::function<void(std::string_view)>& use) override;
    void withPieces(const std::function<void(std::string_view, std::string_view)>& use) const override;
    std::uint64_t revision() const override;
    bool setTextFrom(std::size_t size, const std::function<bool(char*)>& fill) override;
    void setEncoding(TextEncoding e) override;
    void setLineBreak(std::string_view b) override;
    void setEditListener(EditListener f) override;

private:
    Control& owner_;
    QPointer<TextView> widget_;
};

// The store of a one-line text box, kept in its QLineEdit. Positions are one to one (a CR or
// LF shows as its symbol).
class QtLineStore : public TextStore {
public:
    explicit QtLineStore(Control& owner);
    ~QtLineStore() override;
    QtLineStore(const QtLineStore&) = delete;
    QtLineStore& operator=(const QtLineStore&) = delete;

    QLineEdit* widget() const { return widget_; }

    std::string text() const override;
    std::int64_t length() const override;
    void setText(std::string_view text) override;
    std::int64_t selStart() const override;
    std::int64_t selLength() const override;
    void setSelection(std::int64_t start, std::int64_t length) override;
    std::string selText() const override;
    void replaceSelection(std::string_view text) override;

private:
    Control& owner_;
    QPointer<QLineEdit> widget_;
    QMetaObject::Connection changeConnection_;
    bool quiet_ = false;
    bool utf8_ = false;  // the text is UTF-8 (ControlDesign::unicode)
    // The widget's text as the model's text, and back; a position in the widget's text as the
    // model counts it.
    std::string fromWidget(const QString& t) const;
    QString toWidget(std::string_view t) const;
    std::int64_t modelPosition(int widgetPosition) const;
    int widgetPosition(std::int64_t modelPosition) const;
};

}  // namespace kr::platform
