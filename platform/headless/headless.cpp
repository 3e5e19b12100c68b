#include "platform/headless/headless.hpp"

#include <cstdio>
#include <cstdlib>

#include "text/ansi.hpp"

namespace kr::platform {

void HeadlessBackend::answerMsgBox(int answer) { script_.emplace_back(MsgAnswer{answer}); }
void HeadlessBackend::answerInput(std::optional<std::string> text) { script_.emplace_back(InputAnswer{std::move(text)}); }
void HeadlessBackend::answerFile(std::optional<std::string> path) { script_.emplace_back(FileAnswer{std::move(path)}); }
void HeadlessBackend::answerModal(std::string formName, std::function<void(Form&)> act) {
    script_.emplace_back(ModalAnswer{std::move(formName), std::move(act)});
}

void HeadlessBackend::reset() {
    script_.clear();
    shown.clear();
    clipboard.clear();
    clipboardUtf8Text.clear();
    beeps = 0;
    {
        std::lock_guard lock(postedMutex_);
        posted_.clear();
    }
    pointer = Pointer::Normal;
    programEnded = false;
    monitors = 1;
    screenWidthTwips = 1920 * kTwipsPerPixel;
    screenHeightTwips = 1080 * kTwipsPerPixel;
    sentKeys.clear();
    focused_ = nullptr;
}

void HeadlessBackend::postToMain(std::function<void()> f) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(f));
}

int HeadlessBackend::runPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        work.swap(posted_);
    }
    for (auto& f : work) f();
    return static_cast<int>(work.size());
}

void HeadlessBackend::unanswered(const std::string& what) {
    if (useDefaults) return;
    if (onUnanswered) {
        onUnanswered(what);
        return;
    }
    std::fprintf(stderr, "headless backend: no scripted answer for %s\n", what.c_str());
    std::abort();
}

std::optional<std::size_t> HeadlessBackend::garbledAt(std::string_view ansi) {
    const auto at = [&](std::size_t i) { return i < ansi.size() ? static_cast<unsigned char>(ansi[i]) : 0u; };
    const auto jatko = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        const unsigned b = at(i);
        // "Ã" or "Â" before a byte of 0x80-0xBF: a two-byte sequence of the Latin-1 letters
        // (ä ö å Ä Ö Å é ü …) and signs (§ ½ °); no Finnish word has either letter there.
        if ((b == 0xC2 || b == 0xC3) && jatko(at(i + 1))) return i;
        // "â€" and its kin: a three-byte sequence (– — ’ ” … €).
        if (b == 0xE2 && jatko(at(i + 1)) && jatko(at(i + 2))) return i;
    }
    return std::nullopt;
}

void HeadlessBackend::checkShown(const std::string& where, const std::string& text) {
    const auto i = garbledAt(text);
    if (!i) return;
    const std::string what = "mis-encoded text (UTF-8 read as Windows-1252 at byte " + std::to_string(*i) + ") in " +
                             where + ": " + text::ansiToUtf8(text);
    if (onUnanswered) {
        onUnanswered(what);
        return;
    }
    std::fprintf(stderr, "headless backend: %s\n", what.c_str());
    // The command-line tool goes on with its default answers: the message above is the report.
    if (!useDefaults) std::abort();
}

void HeadlessBackend::formLoaded(Form& f) {
    checkShown("the caption of " + f.name(), f.caption());
    for (const auto& c : f.controls()) checkShown("the caption of " + f.name() + "." + c->name(), c->caption());
}

void HeadlessBackend::formChanged(Form& f, Prop p) {
    if (p == Prop::Caption) checkShown("the caption of " + f.name(), f.caption());
}

void HeadlessBackend::controlChanged(Control& c, Prop p) {
    if (p == Prop::Caption) checkShown("the caption of " + c.form().name() + "." + c.name(), c.caption());
    if (p == Prop::Focus) focused_ = &c;
}

Control* HeadlessBackend::focusedControl(Form& f) {
    for (auto& c : f.controls())
        if (c.get() == focused_) return c.get();
    return nullptr;
}

template <class T> std::optional<T> HeadlessBackend::take(const std::string& what) {
    if (!script_.empty() && std::holds_alternative<T>(script_.front())) {
        T a = std::get<T>(std::move(script_.front()));
        script_.pop_front();
        return a;
    }
    unanswered(what);
    return std::nullopt;
}

int HeadlessBackend::msgBox(const std::string& prompt, int buttons, const std::string& title) {
    shown.push_back({Shown::MsgBox, title, prompt, buttons, {}});
    checkShown("the title of a message box", title);
    checkShown("message box \"" + title + "\"", prompt);
    if (auto a = take<MsgAnswer>("message box \"" + title + "\": " + prompt)) return a->answer;
    // The default button: the first one, or the second when asked for.
    int kind = buttons & 7;
    bool second = (buttons & mb::DefaultButton2) != 0;
    switch (kind) {
    case mb::OKCancel: return second ? mb::Cancel : mb::OK;
    case mb::YesNoCancel: return second ? mb::No : mb::Yes;
    case mb::YesNo: return second ? mb::No : mb::Yes;
    default: return mb::OK;
    }
}

std::optional<std::string> HeadlessBackend::inputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultText) {
    shown.push_back({Shown::InputBox, title, prompt, 0, {}});
    // The default answer is the user's own data, which may be anything.
    checkShown("the title of an input box", title);
    checkShown("input box \"" + title + "\"", prompt);
    if (auto a = take<InputAnswer>("input box \"" + title + "\": " + prompt)) return a->text;
    return defaultText;
}

std::optional<std::string> HeadlessBackend::fileDialog(const FileDialogRequest& request) {
    shown.push_back({Shown::FileDialog, request.title, {}, 0, request});
    checkShown("the title of a file dialog", request.title);
    if (auto a = take<FileAnswer>(std::string(request.save ? "save" : "open") + " dialog \"" + request.title + "\""))
        return a->path;
    return std::nullopt;
}

void HeadlessBackend::showForm(Form& f, bool modal) {
    if (!modal) return;
    shown.push_back({Shown::Modal, f.caption(), f.name(), 0, {}});
    auto a = take<ModalAnswer>("modal window " + f.name());
    if (a && a->form != f.name()) {
        unanswered("modal window " + f.name() + " (the script expected " + a->form + ")");
        a.reset();
    }
    if (a && a->act) a->act(f);
    // A modal window returns control once it is hidden; a script that left it open closes it.
    if (f.loaded() && f.isVisible()) f.hide();
}

}  // namespace kr::platform
