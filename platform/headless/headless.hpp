#pragma once
// The backend without a display. It keeps window state only; message boxes, input boxes,
// file dialogs and modal windows are answered from a script, and everything shown can be
// read back. A dialog with no scripted answer is a failure, reported through a hook
// (tests make it a test failure); in defaults mode it takes its default answer instead.
// A shown text that reads as mis-encoded Finnish goes to the same hook (or, without one, to
// standard error), defaults mode or not.
// platform/headless/ includes platform/ and text/ only.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/forms.hpp"

namespace kr::platform {

class HeadlessBackend : public Backend {
public:
    struct Shown {
        enum Kind { MsgBox, InputBox, FileDialog, Modal } kind;
        std::string title;
        std::string prompt;  // message text, or the modal window's name
        int buttons = 0;
        FileDialogRequest request;
    };

    // Script the next answers, in order.
    void answerMsgBox(int answer);
    void answerInput(std::optional<std::string> text);
    void answerFile(std::optional<std::string> path);
    void answerModal(std::string formName, std::function<void(Form&)> act);

    std::vector<Shown> shown;
    std::size_t pendingAnswers() const { return script_.size(); }
    // Called when a dialog finds no fitting answer; the default ends the process loudly.
    std::function<void(const std::string&)> onUnanswered;
    // The command-line tool answers every dialog with its default.
    bool useDefaults = false;

    std::string clipboard;
    std::string clipboardUtf8Text;
    Pointer pointer = Pointer::Normal;
    bool programEnded = false;
    // The display a test sets up, and the keys sent to the program, call by call.
    int monitors = 1;
    int screenWidthTwips = 1920 * kTwipsPerPixel, screenHeightTwips = 1080 * kTwipsPerPixel;
    struct SentKeys {
        std::vector<KeyStroke> keys;
        bool wait = false;
    };
    std::vector<SentKeys> sentKeys;

    void reset();

    // Where a shown text holds the UTF-8 bytes of a letter read as Windows-1252 ("Ã¤" for "ä"),
    // the byte offset of the first such pair; a literal that missed its conversion looks so.
    static std::optional<std::size_t> garbledAt(std::string_view ansi);

    void formLoaded(Form& f) override;
    void formUnloaded(Form&) override {}
    void showForm(Form& f, bool modal) override;
    void hideForm(Form&) override {}
    void formChanged(Form& f, Prop p) override;
    void controlChanged(Control& c, Prop p) override;
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    void setPointer(Pointer p) override { pointer = p; }
    void clipboardClear() override { clipboard.clear(); }
    void clipboardSetText(const std::string& text) override { clipboard = text; }
    std::string clipboardText() override { return clipboard; }
    // A UTF-8 text keeps every character while the clipboard holds it.
    void clipboardSetUtf8(const std::string& utf8) override {
        clipboard = text::utf8ToAnsi(utf8);
        clipboardUtf8Text = utf8;
    }
    std::string clipboardUtf8() override {
        return text::utf8ToAnsi(clipboardUtf8Text) == clipboard ? clipboardUtf8Text : text::ansiToUtf8(clipboard);
    }
    // Work posted to the main thread waits here until runPosted() runs it.
    void postToMain(std::function<void()> f) override;
    // Runs what was posted so far; returns how many.
    int runPosted();
    void endProgram() override { programEnded = true; }
    void beep() override { ++beeps; }
    int beeps = 0;
    int monitorCount() override { return monitors; }
    int screenWidth() override { return screenWidthTwips; }
    int screenHeight() override { return screenHeightTwips; }
    void sendKeys(const std::vector<KeyStroke>& keys, bool wait) override { sentKeys.push_back({keys, wait}); }
    // The control last given the focus, while its form still has it.
    Control* focusedControl(Form& f) override;

private:
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    struct MsgAnswer { int answer; };
    struct InputAnswer { std::optional<std::string> text; };
    struct FileAnswer { std::optional<std::string> path; };
    struct ModalAnswer {
        std::string form;
        std::function<void(Form&)> act;
    };
    using Answer = std::variant<MsgAnswer, InputAnswer, FileAnswer, ModalAnswer>;
    template <class T> std::optional<T> take(const std::string& what);
    void unanswered(const std::string& what);
    void checkShown(const std::string& where, const std::string& text);
    std::deque<Answer> script_;
    const Control* focused_ = nullptr;  // identity only: compared, never followed
};

}  // namespace kr::platform
