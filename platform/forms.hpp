#pragma once
// The forms runtime: windows declared from their design tables, controls with the
// properties and events the system uses, and the program's list of loaded windows.
// A backend (headless or Qt) renders the model; the model is the source of truth for every
// property except the text of a multi-line text box, which lives once, in its text store.
// platform/ includes platform/ and text/ only, never services/, library/ or a program; of
// the whole system only platform/qt/ and apps/ include Qt.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/ansi.hpp"

namespace kr::platform {

class Form;
class Control;

enum class Kind { Label, TextBox, Button, CheckBox, Option, ComboBox, ListBox, Frame, Menu, CommonDialog };

struct Font {
    std::string name = "MS Sans Serif";
    double size = 8.25;
    bool bold = false, italic = false, underline = false, strikethrough = false;
};

// Shift-state bits of key and mouse events.
namespace shift {
inline constexpr int Shift = 1, Ctrl = 2, Alt = 4;
}
// Key codes (the platform's virtual-key numbers).
namespace key {
inline constexpr int Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, End = 35, Home = 36,
                     Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46, A = 65, C = 67, F = 70,
                     H = 72, N = 78, O = 79, P = 80, S = 83, V = 86, X = 88, F3 = 114, F6 = 117;
}

// A number for a new state of a text, never given twice in a process (see TextStore::revision).
inline std::uint64_t newTextRevision() {
    static std::uint64_t last = 0;
    return ++last;
}

// How a text store's bytes are characters: Windows-1252, one byte each (the system's own
// text), or UTF-8.
enum class TextEncoding { Ansi, Utf8 };

// The place where a text box's text lives. Positions and lengths count the model's
// characters (Windows-1252 bytes; a CR LF line break is two), or the bytes of a UTF-8 text.
class TextStore {
public:
    virtual ~TextStore() = default;

    // How the bytes read as characters. Setting it leaves the bytes as they are (the caller
    // converts them first); a multi-line box shows, steps over, copies and takes typed text by it.
    TextEncoding encoding() const { return encoding_; }
    virtual void setEncoding(TextEncoding e) { encoding_ = e; }
    // The line break that Enter types and that a pasted text's line breaks become: "\r\n",
    // "\n" or "\r".
    const std::string& lineBreak() const { return lineBreak_; }
    virtual void setLineBreak(std::string_view b) { lineBreak_.assign(b); }
    // Told of every change of the text, as bytes: at `at`, `removed` bytes became `inserted`
    // (the user's edits, the program's, undo and redo, a text set whole).
    using EditListener = std::function<void(std::int64_t at, std::int64_t removed, std::string_view inserted)>;
    virtual void setEditListener(EditListener f) { editListener_ = std::move(f); }
    // Asked when the user types, pastes or drops characters the encoding lacks (handed over as
    // UTF-8): true when the store takes them now (its encoding made UTF-8 and its bytes
    // converted), false to leave them out. Nothing is replaced silently.
    std::function<bool(std::string_view utf8)> onForeignCharacters;

    virtual std::string text() const = 0;
    virtual std::int64_t length() const = 0;
    virtual void setText(std::string_view text) = 0;
    virtual std::int64_t selStart() const = 0;
    virtual std::int64_t selLength() const = 0;
    virtual void setSelection(std::int64_t start, std::int64_t length) = 0;
    virtual std::string selText() const = 0;
    virtual void replaceSelection(std::string_view text) = 0;
    // Whether the text equals the given one, without building a copy where the store can.
    virtual bool equals(std::string_view other) const { return text() == other; }
    // Hands `use` the text followed by `ending` as one piece, without a copy of the text where
    // the store can: a large document is searched and saved where it lies.
    virtual void withText(std::string_view ending, const std::function<void(std::string_view)>& use) {
        std::string t = text();
        t.append(ending);
        use(t);
    }
    // Hands `use` the text as the one or two pieces of memory that hold it, in order, where
    // they lie: a search or a hash over a large document moves and copies nothing.
    virtual void withPieces(const std::function<void(std::string_view, std::string_view)>& use) const {
        const std::string t = text();
        use(t, {});
    }
    // The state of the text: the same number again means the same text (an undo brings back
    // the number of the state it returns to); every change gives a new one. 0 where the store
    // keeps none.
    virtual std::uint64_t revision() const { return 0; }
    // Replaces the whole text, as setText does, with `size` bytes that `fill` writes straight
    // into the store's own memory (a document read from its file into place, not through a
    // copy). When fill returns false the text stays as it was, and so does this store.
    virtual bool setTextFrom(std::size_t size, const std::function<bool(char*)>& fill) {
        std::string t(size, '\0');
        if (!fill(t.data())) return false;
        setText(t);
        return true;
    }

protected:
    void told(std::int64_t at, std::int64_t removed, std::string_view inserted) const {
        if (editListener_) editListener_(at, removed, inserted);
    }
    TextEncoding encoding_ = TextEncoding::Ansi;
    std::string lineBreak_ = "\r\n";
    EditListener editListener_;
};

// A plain in-memory text store; raises the control's Change event on every change.
class MemoryTextStore : public TextStore {
public:
    explicit MemoryTextStore(Control& owner) : owner_(owner) {}
    std::string text() const override { return text_; }
    std::int64_t length() const override { return static_cast<std::int64_t>(text_.size()); }
    void setText(std::string_view text) override;
    std::int64_t selStart() const override { return start_; }
    std::int64_t selLength() const override { return length_; }
    void setSelection(std::int64_t start, std::int64_t length) override;
    std::string selText() const override { return text_.substr(start_, length_); }
    void replaceSelection(std::string_view text) override;
    bool equals(std::string_view other) const override { return text_ == other; }
    void withText(std::string_view ending, const std::function<void(std::string_view)>& use) override;
    void withPieces(const std::function<void(std::string_view, std::string_view)>& use) const override {
        use(text_, {});
    }
    std::uint64_t revision() const override { return revision_; }
    bool setTextFrom(std::size_t size, const std::function<bool(char*)>& fill) override;

private:
    Control& owner_;
    std::string text_;
    std::int64_t start_ = 0, length_ = 0;
    std::uint64_t revision_ = newTextRevision();
};

struct ControlDesign {
    std::string name;
    int index = -1;  // element of a control array, -1 for none
    Kind kind = Kind::Label;
    std::string caption;  // caption of labels, buttons, check boxes, frames, menus; text of text boxes
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    bool multiLine = false;
    bool scrollBars = false;
    bool rightAlign = false;
    std::optional<Font> font;
    std::string container;  // a frame's name, or the parent menu of a menu item
    std::vector<std::string> items;
    int style = 0;       // combo box: 0 editable, 2 drop-down list
    int value = 0;       // the design value of a check box or option button
    std::string tag;
    // The interface a control of one of the further kinds implements (empty for the
    // standard kinds); see kCheckBoxInterface and kOptionInterface.
    std::string interfaceId;
    // What a screen reader calls a control that has no label of its own beside it (a text box
    // takes its label's caption otherwise).
    std::string accessibleName;
    // A one-line text box whose text is UTF-8: it takes every character (a search bar that
    // searches documents of any encoding). Positions and lengths count its bytes.
    bool unicode = false;

    // The usual row of a design table: name, kind, caption, place and size in twips.
    static ControlDesign of(std::string name, Kind kind, std::string caption, int left, int top, int width,
                            int height, int index = -1) {
        ControlDesign d;
        d.name = std::move(name);
        d.index = index;
        d.kind = kind;
        d.caption = std::move(caption);
        d.left = left, d.top = top, d.width = width, d.height = height;
        return d;
    }
};

// Events a control raises; set by the window class when it declares the control.
struct ControlEvents {
    std::function<void()> click;
    std::function<void()> change;
    std::function<void(int& keyCode, int shift)> keyDown;
    std::function<void(int& keyAscii)> keyPress;
    std::function<void(int& keyCode, int shift)> keyUp;
    std::function<void(int button, int shift)> mouseDown;
};

enum class Prop { Caption, Text, Visible, Enabled, Geometry, Font, Value, List, Focus, BackColor };

// The further check-box and option-button kinds, known only by their interfaces: they behave
// as check boxes and option buttons where the system stores their values.
inline constexpr const char* kCheckBoxInterface = "{284BE965-5235-4759-AD41-8633BBF5285F}";
inline constexpr const char* kOptionInterface = "{E36C8BDA-572C-4595-99C6-DCC81E6B4DF3}";

// Colours are the platform's numbers: &HBBGGRR, or a system colour with the high bit set.
inline constexpr std::int32_t kWindowBackground = static_cast<std::int32_t>(0x80000005u);
inline constexpr std::int32_t kButtonFace = static_cast<std::int32_t>(0x8000000Fu);

class Control {
public:
    Control(Form& form, ControlDesign design);
    ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& form() const { return form_; }
    const ControlDesign& design() const { return design_; }
    const std::string& name() const { return design_.name; }
    int index() const { return design_.index; }
    Kind kind() const { return design_.kind; }
    ControlEvents& on() { return events_; }

    // Caption of labels, buttons, check boxes, frames and menus. Writing a new caption raises
    // Change before the write returns (the message-label idiom).
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);

    // Text of text boxes and combo boxes. Writing raises Change when the text differs.
    std::string text() const;
    void setText(std::string_view text);
    std::int64_t textLength() const;
    bool textEquals(std::string_view other) const;
    // The text followed by `ending`, handed to `use` in one piece without a copy where the
    // store can (see TextStore::withText).
    void withText(std::string_view ending, const std::function<void(std::string_view)>& use);
    void withText(const std::function<void(std::string_view)>& use) { withText({}, use); }
    std::int64_t selStart() const;
    std::int64_t selLength() const;
    void setSelStart(std::int64_t start);  // collapses the selection, like the original
    void setSelLength(std::int64_t length);
    void setSelection(std::int64_t start, std::int64_t length);
    std::string selText() const;
    void setSelText(std::string_view text);  // replaces the selection or inserts at the caret

    // Check boxes (0, 1) and option buttons (0 off, 1 on). Setting raises Click.
    int value() const { return value_; }
    void setValue(int value);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void move(int left, int top, int width, int height);
    void setTop(int top) { move(left_, top, width_, height_); }
    void setLeft(int left) { move(left, top_, width_, height_); }
    void setWidth(int width) { move(left_, top_, width, height_); }
    void setHeight(int height) { move(left_, top_, width_, height); }

    const Font& font() const { return font_; }
    void setFontSize(double size);

    // Combo and list boxes.
    void clearList();
    void addItem(std::string item);
    int listCount() const { return static_cast<int>(list_.size()); }
    const std::string& list(int i) const;
    int listIndex() const { return listIndex_; }
    void setListIndex(int i);

    void setFocus();

    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    int style() const { return design_.style; }
    std::int32_t backColor() const { return backColor_; }
    void setBackColor(std::int32_t colour);

    // Raise events as the user's actions do; backends and tests call these.
    void click();
    void raiseChange();
    void keyDown(int& keyCode, int shift);
    void keyPress(int& keyAscii);
    void keyUp(int& keyCode, int shift);
    void mouseDown(int button, int shift);
    // A backend hands over text the user typed into a one-line box.
    void userEditedText(std::string text);

    // The backend may replace the text store (the Qt text box keeps the text in its widget).
    TextStore& store() const { return *store_; }
    void setStore(std::unique_ptr<TextStore> store) { store_ = std::move(store); }

    // Opaque backend data (the widget).
    void* peer = nullptr;

private:
    void notify(Prop p);

    Form& form_;
    ControlDesign design_;
    ControlEvents events_;
    std::string caption_;
    std::unique_ptr<TextStore> store_;
    int value_ = 0;
    bool visible_, enabled_;
    int left_, top_, width_, height_;
    Font font_;
    std::vector<std::string> list_;
    int listIndex_ = -1;
    std::string tag_;
    std::int32_t backColor_;
};

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };
enum class BorderStyle { Sizable, FixedDialog };

// Non-client sizes of a window in twips (frame, title bar, menu bar): outer size = client
// size + these.
inline constexpr int kFrameWidth = 120;
inline constexpr int kTitleHeight = 405;
inline constexpr int kMenuHeight = 315;
inline constexpr int kTwipsPerPixel = 15;
// The largest size and distance from the screen's corner a window takes (32 767 pixels):
// a placement beyond it is an invalid property value, not a window to build.
inline constexpr int kMaxWindowTwips = 32767 * kTwipsPerPixel;

class Form : public std::enable_shared_from_this<Form> {
public:
    explicit Form(std::string designName);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }

    // Any touch of a control loads the window first.
    Control& ctl(std::string_view name, int index = -1);
    Control* find(std::string_view name, int index = -1);
    // Loads a new element of a control array with the design of its lowest element, hidden,
    // after the array's other elements. An element that exists raises 360, an array the
    // window lacks 340.
    Control& loadElement(std::string_view name, int index);
    // The element of the array `name` with the highest index below `index`, or null.
    Control* elementBefore(std::string_view name, int index);
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }    // outer size, twips
    int height() const { return height_; }
    int scaleWidth() const;                 // client area, twips
    int scaleHeight() const;
    void move(int left, int top, int width, int height);
    void setClientSize(int width, int height);
    WindowState windowState() const { return state_; }
    void setWindowState(WindowState s);
    // The window's own colour: &HBBGGRR, or a system colour with the high bit set.
    std::int32_t backColor() const { return backColor_; }
    void setBackColor(std::int32_t colour);

    bool keyPreview() const { return keyPreview_; }
    const std::string& cancelButton() const { return cancelButton_; }
    const std::string& defaultButton() const { return defaultButton_; }
    // The control that has the keyboard focus when the window first shows.
    const std::string& initialFocus() const { return initialFocus_; }
    BorderStyle borderStyle() const { return border_; }
    bool showInTaskbar() const { return showInTaskbar_; }
    // Without a control box a window has no close button and no system menu.
    bool controlBox() const { return controlBox_; }
    bool hasMenu() const;

    bool loaded() const { return loaded_; }
    bool isVisible() const { return visible_; }
    bool isModal() const { return modal_; }
    // A main window that holds child windows, and a child window held by one.
    bool isMdiForm() const { return mdiForm_; }
    bool isMdiChild() const { return mdiChild_; }

    void load();
    void show(bool modal = false);
    void hide();
    // Runs QueryUnload (which may cancel) and Unload; true when the window is gone.
    bool unload();

    // Window events raised by backends and tests.
    void keyDown(int& keyCode, int shift);  // with key preview, the window sees keys first
    void resized();                          // a backend's size change
    void activate();
    void requestClose();                     // the user closes the window
    // Makes this the active window.
    void setFocus();

    void* peer = nullptr;

protected:
    // Called at every load: declare the controls of the design and wire their events.
    virtual void design() = 0;
    virtual void onLoad() {}
    virtual void onQueryUnload(bool& cancel) {}
    virtual void onUnload() {}
    virtual void onResize() {}
    virtual void onActivate() {}
    virtual void onKeyDown(int& keyCode, int shift) {}

    Control& add(ControlDesign d);
    void setDesign(std::string caption, int clientWidth, int clientHeight);
    void setKeyPreview(bool on) { keyPreview_ = on; }
    void setCancelButton(std::string name) { cancelButton_ = std::move(name); }
    void setDefaultButton(std::string name) { defaultButton_ = std::move(name); }
    void setInitialFocus(std::string name) { initialFocus_ = std::move(name); }
    void setBorder(BorderStyle b, bool taskbar) {
        border_ = b;
        showInTaskbar_ = taskbar;
    }
    void setControlBox(bool on) { controlBox_ = on; }
    void setPosition(int left, int top) {
        left_ = left;
        top_ = top;
    }
    void setMdi(bool mdiForm, bool mdiChild) {
        mdiForm_ = mdiForm;
        mdiChild_ = mdiChild;
    }

private:
    friend class Runtime;
    friend class Control;
    void notify(Prop p);
    void resetDesign();
    void clearControls();
    void indexControl(Control& c);

    // The controls by name, so that a lookup or a new array element does not walk every
    // control: a window whose menu array holds thousands of elements builds in linear time.
    struct Named {
        Control* single = nullptr;          // the first control of the name outside an array
        std::map<int, Control*> elements;   // the array's elements by index
        Control* lastPlaced = nullptr;      // the array's element that comes last in controls_
    };

    std::string name_;
    std::string caption_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::map<std::string, Named, std::less<>> named_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    WindowState state_ = WindowState::Normal;
    std::int32_t backColor_ = kButtonFace;
    bool keyPreview_ = false;
    std::string cancelButton_, defaultButton_, initialFocus_;
    BorderStyle border_ = BorderStyle::Sizable;
    bool showInTaskbar_ = true;
    bool controlBox_ = true;
    bool mdiForm_ = false, mdiChild_ = false;
    bool loaded_ = false, loading_ = false, visible_ = false, modal_ = false;
};

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;       // the Windows form: "Name (*.ext)|*.ext||"
    int filterIndex = 0;
    std::string defaultExt;
    std::string initDir;
    std::string fileName;
    int flags = 0;            // 2 overwrite prompt, 4 hide read-only, 4096 file must exist
};

// Message box buttons, icons and answers.
namespace mb {
inline constexpr int OKOnly = 0, OKCancel = 1, YesNoCancel = 3, YesNo = 4;
inline constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
inline constexpr int DefaultButton2 = 256;
inline constexpr int OK = 1, Cancel = 2, Yes = 6, No = 7;
}  // namespace mb

enum class Pointer { Normal = 0, Hourglass = 11 };

// A key a program sends as the user would type it: the platform's key code, the shift state
// held with it, and the character it types (0 for a key that types none).
struct KeyStroke {
    int keyCode = 0;
    int shift = 0;
    unsigned char ch = 0;
    bool operator==(const KeyStroke&) const = default;
};

// What renders the windows and answers the dialogs.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void formLoaded(Form& f) = 0;
    virtual void formUnloaded(Form& f) = 0;
    // A modal show returns when the window is hidden or unloaded.
    virtual void showForm(Form& f, bool modal) = 0;
    virtual void hideForm(Form& f) = 0;
    virtual void formChanged(Form& f, Prop p) = 0;
    virtual void controlChanged(Control& c, Prop p) = 0;
    // The store for a text box (a multi-line box keeps its text in the widget).
    virtual std::unique_ptr<TextStore> makeTextStore(Control& c) { return std::make_unique<MemoryTextStore>(c); }

    virtual int msgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
    virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    virtual void setPointer(Pointer p) = 0;
    virtual void clipboardClear() = 0;
    virtual void clipboardSetText(const std::string& text) = 0;
    virtual std::string clipboardText() = 0;
    // The same as UTF-8, every character kept.
    virtual void clipboardSetUtf8(const std::string& utf8) { clipboardSetText(text::utf8ToAnsi(utf8)); }
    virtual std::string clipboardUtf8() { return text::ansiToUtf8(clipboardText()); }
    // Runs `f` on the program's main thread soon (from any thread): how work done elsewhere
    // reports back to the windows.
    virtual void postToMain(std::function<void()> f) = 0;
    virtual void beep() = 0;
    virtual void endProgram() = 0;
    // The display: the number of monitors and the primary screen's size in twips.
    virtual int monitorCount() { return 1; }
    virtual int screenWidth() { return 1920 * kTwipsPerPixel; }
    virtual int screenHeight() { return 1080 * kTwipsPerPixel; }
    // Delivers keys to the active window as the user's keys; with wait, returns once they
    // have all been handled.
    virtual void sendKeys(const std::vector<KeyStroke>& keys, bool wait) = 0;
    // The control of f that has the keyboard focus, or none.
    virtual Control* focusedControl(Form& f) { return nullptr; }
};

// The program's loaded windows, in load order (hidden ones included).
class Runtime {
public:
    static Runtime& get();
    Backend& backend();
    void setBackend(Backend* b) { backend_ = b; }

    const std::vector<std::shared_ptr<Form>>& forms() const { return forms_; }
    std::size_t count() const { return forms_.size(); }
    bool ended() const { return ended_; }
    // End: the program stops; the backend quits its event loop.
    void end();
    // Tests start each case from a clean runtime.
    void reset();

    Form* modalForm() const;
    // The window activated last that is still loaded, or null.
    Form* activeForm() const;
    // Called by reset(): the default instances of windows start anew.
    void onReset(std::function<void()> f) { resetHooks_.push_back(std::move(f)); }

private:
    std::vector<std::function<void()>> resetHooks_;
    friend class Form;
    void added(Form& f);
    void removed(Form& f);
    std::vector<std::shared_ptr<Form>> forms_;
    std::weak_ptr<Form> active_;
    Backend* backend_ = nullptr;
    bool ended_ = false;
};

// The default instance of a window class (the one the program touches by the window's
// name); created on first use and anew after a runtime reset.
template <class F> F& defaultForm() {
    static std::shared_ptr<F>* holder = [] {
        auto* h = new std::shared_ptr<F>();
        Runtime::get().onReset([h] { h->reset(); });
        return h;
    }();
    if (!*holder) *holder = std::make_shared<F>();
    return **holder;
}

}  // namespace kr::platform
