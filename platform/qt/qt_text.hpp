#pragma once
// Text stores that keep a text box's text in its Qt widget, so a large document lives once.
//
// The multi-line box maps the model's bytes onto a QTextDocument: a CR LF pair is a block
// break, a lone CR or LF is an ordinary character shown as a visible symbol, and every other
// byte is its Windows-1252 character. A model position is the widget position plus the number
// of block breaks before it (each break is one widget character but two model characters),
// which is the block number of that position; the mapping never copies the text.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms.hpp"

namespace kr::platform {

// The symbols a lone CR, a lone LF and a zero byte show as in a text box: signs the usual
// monospaced fonts have and Windows-1252 has not, so that they map back unambiguously.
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

// Model text to widget text: CR LF becomes '\n' when `breaks` (multi-line boxes) and stays
// two symbols otherwise; a lone CR or LF becomes its symbol.
QString toWidgetText(std::string_view ansi, bool breaks);
// Widget text to model text: '\n' and the paragraph separator become CR LF, the symbols
// their bytes, characters the code page lacks '?' (one per UTF-16 unit, so lengths agree).
std::string fromWidgetText(QStringView text);
// Model text as the host's programs take it from the clipboard: a CR LF line break is the
// host's LF, a lone CR or LF or a zero byte its symbol, as the text box shows them.
QString toHostText(std::string_view ansi);
// Text from the host (the clipboard, a drop, the keyboard) as model text: any line break
// (CR LF, LF, CR, the paragraph separator) is CR LF, the symbols are their bytes, and each
// character the code page lacks is one '?'.
std::string fromHostText(QStringView text);

// The multi-line box's widget. Shift+Return makes an ordinary line break (never a soft one
// that the model could not represent); the hooks run after Qt has handled the event.
class PlainTextBox : public QPlainTextEdit {
public:
    PlainTextBox();
    std::function<void(QMouseEvent*)> afterMousePress;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

// The store of a multi-line text box. It creates its widget at once (the store exists
// before the window does); the backend adopts the widget into the window when it builds it.
// An unadopted widget belongs to the store, an adopted one to its window.
class QtTextStore : public TextStore {
public:
    explicit QtTextStore(Control& owner);
    ~QtTextStore() override;
    QtTextStore(const QtTextStore&) = delete;
    QtTextStore& operator=(const QtTextStore&) = delete;

    PlainTextBox* widget() const { return widget_; }

    std::string text() const override;
    std::int64_t length() const override;
    void setText(std::string_view text) override;
    std::int64_t selStart() const override;
    std::int64_t selLength() const override;
    void setSelection(std::int64_t start, std::int64_t length) override;
    std::string selText() const override;
    void replaceSelection(std::string_view text) override;
    bool equals(std::string_view other) const override;

    // Position mapping. A model position between the CR and the LF of a break has no widget
    // position; it rounds to the break's start, or past the break when `up`.
    std::int64_t modelPosition(int widgetPos) const;
    int widgetPosition(std::int64_t modelPos, bool up = false) const;

private:
    void contentsChanged(int removed, int added);

    Control& owner_;
    QPointer<PlainTextBox> widget_;
    QMetaObject::Connection changeConnection_;
    bool quiet_ = false;  // a programmatic change raises Change itself, once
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
};

}  // namespace kr::platform
