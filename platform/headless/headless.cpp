#include "platform/headless/headless.hpp"

#include <cstdio>
#include <cstdlib>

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
    pointer = Pointer::Normal;
    programEnded = false;
    monitors = 1;
    screenWidthTwips = 1920 * kTwipsPerPixel;
    screenHeightTwips = 1080 * kTwipsPerPixel;
    sentKeys.clear();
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
    if (auto a = take<InputAnswer>("input box \"" + title + "\": " + prompt)) return a->text;
    return defaultText;
}

std::optional<std::string> HeadlessBackend::fileDialog(const FileDialogRequest& request) {
    shown.push_back({Shown::FileDialog, request.title, {}, 0, request});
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
