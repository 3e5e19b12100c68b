#include "platform/forms.hpp"

#include <algorithm>

#include "text/error.hpp"

namespace kr::platform {

// ---- MemoryTextStore ----

void MemoryTextStore::setText(std::string_view text) {
    if (text == text_) return;
    const auto was = static_cast<std::int64_t>(text_.size());
    text_.assign(text);
    told(0, was, text_);
    start_ = 0;
    length_ = 0;
    revision_ = newTextRevision();
    owner_.raiseChange();
}

bool MemoryTextStore::setTextFrom(std::size_t size, const std::function<bool(char*)>& fill) {
    std::string fresh(size, '\0');
    if (!fill(fresh.data())) return false;
    if (fresh == text_) return true;
    const auto was = static_cast<std::int64_t>(text_.size());
    text_.swap(fresh);
    told(0, was, text_);
    fresh.clear();
    fresh.shrink_to_fit();
    start_ = 0;
    length_ = 0;
    revision_ = newTextRevision();
    owner_.raiseChange();
    return true;
}

void MemoryTextStore::withText(std::string_view ending, const std::function<void(std::string_view)>& use) {
    if (ending.empty()) {
        use(text_);
        return;
    }
    // The ending goes after the text for the call and away again, however the call ends.
    const std::size_t n = text_.size();
    text_.append(ending);
    struct Trim {
        std::string& s;
        std::size_t n;
        ~Trim() { s.resize(n); }
    } trim{text_, n};
    use(text_);
}

void MemoryTextStore::setSelection(std::int64_t start, std::int64_t length) {
    auto n = static_cast<std::int64_t>(text_.size());
    start_ = std::clamp<std::int64_t>(start, 0, n);
    length_ = std::clamp<std::int64_t>(length, 0, n - start_);
}

void MemoryTextStore::replaceSelection(std::string_view text) {
    text_.replace(static_cast<std::size_t>(start_), static_cast<std::size_t>(length_), text);
    told(start_, length_, text);
    start_ += static_cast<std::int64_t>(text.size());
    length_ = 0;
    revision_ = newTextRevision();
    owner_.raiseChange();
}

// ---- Control ----

Control::Control(Form& form, ControlDesign design)
    : form_(form), design_(std::move(design)), visible_(design_.visible), enabled_(design_.enabled),
      left_(design_.left), top_(design_.top), width_(design_.width), height_(design_.height) {
    if (design_.font) font_ = *design_.font;
    value_ = design_.value;
    tag_ = design_.tag;
    const Kind k = design_.kind;
    backColor_ = k == Kind::TextBox || k == Kind::ComboBox || k == Kind::ListBox ? kWindowBackground : kButtonFace;
    list_ = design_.items;
    if (design_.kind == Kind::TextBox || design_.kind == Kind::ComboBox) {
        // The design text is in place before any event is wired.
        store_ = Runtime::get().backend().makeTextStore(*this);
        store_->setText(design_.caption);
    } else {
        caption_ = design_.caption;
    }
}

Control::~Control() = default;

void Control::notify(Prop p) {
    if (form_.loaded_) Runtime::get().backend().controlChanged(*this, p);
}

void Control::setCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    notify(Prop::Caption);
    raiseChange();
}

std::string Control::text() const { return store_ ? store_->text() : caption_; }
void Control::setText(std::string_view text) {
    if (!store_) {
        setCaption(std::string(text));
        return;
    }
    store_->setText(text);
    notify(Prop::Text);
}
std::int64_t Control::textLength() const {
    return store_ ? store_->length() : static_cast<std::int64_t>(caption_.size());
}
bool Control::textEquals(std::string_view other) const { return store_ ? store_->equals(other) : caption_ == other; }
void Control::withText(std::string_view ending, const std::function<void(std::string_view)>& use) {
    if (store_) {
        store_->withText(ending, use);
        return;
    }
    std::string t = caption_;
    t.append(ending);
    use(t);
}
std::int64_t Control::selStart() const { return store_ ? store_->selStart() : 0; }
std::int64_t Control::selLength() const { return store_ ? store_->selLength() : 0; }
void Control::setSelStart(std::int64_t start) {
    if (start < 0) raise(err::InvalidArgument);
    if (store_) store_->setSelection(start, 0);
}
void Control::setSelLength(std::int64_t length) {
    if (length < 0) raise(err::InvalidArgument);
    if (store_) store_->setSelection(store_->selStart(), length);
}
void Control::setSelection(std::int64_t start, std::int64_t length) {
    if (store_) store_->setSelection(start, length);
}
std::string Control::selText() const { return store_ ? store_->selText() : std::string(); }
void Control::setSelText(std::string_view text) {
    if (store_) store_->replaceSelection(text);
}

void Control::setValue(int value) {
    if (design_.kind == Kind::Option && value) {
        // One option button on in its container.
        for (auto& c : form_.controls_)
            if (c.get() != this && c->kind() == Kind::Option && c->design().container == design_.container &&
                c->value_) {
                c->value_ = 0;
                c->notify(Prop::Value);
            }
    }
    value_ = value;
    notify(Prop::Value);
    if (events_.click) events_.click();
}

void Control::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    notify(Prop::Visible);
}
void Control::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    notify(Prop::Enabled);
}
void Control::move(int left, int top, int width, int height) {
    if (width < 0 || height < 0) raise(380, "Invalid property value");
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    notify(Prop::Geometry);
}
void Control::setFontSize(double size) {
    if (size <= 0) raise(380, "Invalid property value");
    font_.size = size;
    notify(Prop::Font);
}

void Control::clearList() {
    list_.clear();
    listIndex_ = -1;
    notify(Prop::List);
}
void Control::addItem(std::string item) {
    list_.push_back(std::move(item));
    notify(Prop::List);
}
const std::string& Control::list(int i) const {
    if (i < 0 || i >= static_cast<int>(list_.size())) raise(381, "Invalid property array index");
    return list_[static_cast<std::size_t>(i)];
}
void Control::setListIndex(int i) {
    if (i < -1 || i >= static_cast<int>(list_.size())) raise(380, "Invalid property value");
    listIndex_ = i;
    if (store_) store_->setText(i >= 0 ? list_[static_cast<std::size_t>(i)] : std::string());
    notify(Prop::List);
    if (events_.click) events_.click();
}

void Control::setFocus() { notify(Prop::Focus); }

void Control::setBackColor(std::int32_t colour) {
    if (colour == backColor_) return;
    backColor_ = colour;
    notify(Prop::BackColor);
}

// A handler may unload its own window; the window (and so this control) lives on until the
// handler returns.
void Control::click() {
    auto keep = form_.weak_from_this().lock();
    if (events_.click) events_.click();
}
void Control::raiseChange() {
    auto keep = form_.weak_from_this().lock();
    if (events_.change) events_.change();
}
void Control::keyDown(int& keyCode, int shift) {
    auto keep = form_.weak_from_this().lock();
    if (events_.keyDown) events_.keyDown(keyCode, shift);
}
void Control::keyPress(int& keyAscii) {
    auto keep = form_.weak_from_this().lock();
    if (events_.keyPress) events_.keyPress(keyAscii);
}
void Control::keyUp(int& keyCode, int shift) {
    auto keep = form_.weak_from_this().lock();
    if (events_.keyUp) events_.keyUp(keyCode, shift);
}
void Control::mouseDown(int button, int shift) {
    auto keep = form_.weak_from_this().lock();
    if (events_.mouseDown) events_.mouseDown(button, shift);
}
void Control::userEditedText(std::string text) {
    if (store_) store_->setText(text);
}

// ---- Form ----

Form::Form(std::string designName) : name_(std::move(designName)) {}
Form::~Form() = default;

Control& Form::add(ControlDesign d) {
    controls_.push_back(std::make_unique<Control>(*this, std::move(d)));
    indexControl(*controls_.back());
    return *controls_.back();
}

// The first control of a name and index is the one a lookup finds, as in a walk from the start.
void Form::indexControl(Control& c) {
    auto it = named_.find(c.name());
    if (it == named_.end()) it = named_.emplace(c.name(), Named{}).first;
    Named& n = it->second;
    if (c.index() < 0) {
        if (!n.single) n.single = &c;
        return;
    }
    n.elements.emplace(c.index(), &c);
    n.lastPlaced = &c;
}

void Form::clearControls() {
    named_.clear();
    controls_.clear();
}

void Form::setDesign(std::string caption, int clientWidth, int clientHeight) {
    caption_ = std::move(caption);
    width_ = clientWidth + kFrameWidth;
    height_ = clientHeight + kTitleHeight + (hasMenu() ? kMenuHeight : 0);
}

bool Form::hasMenu() const {
    return std::any_of(controls_.begin(), controls_.end(), [](auto& c) { return c->kind() == Kind::Menu; });
}

Control* Form::find(std::string_view name, int index) {
    load();
    auto it = named_.find(name);
    if (it == named_.end()) return nullptr;
    if (index < 0) return index == -1 ? it->second.single : nullptr;
    auto e = it->second.elements.find(index);
    return e == it->second.elements.end() ? nullptr : e->second;
}

Control* Form::elementBefore(std::string_view name, int index) {
    load();
    auto it = named_.find(name);
    if (it == named_.end()) return nullptr;
    auto& elements = it->second.elements;
    auto e = elements.lower_bound(index);
    return e == elements.begin() ? nullptr : std::prev(e)->second;
}

Control& Form::loadElement(std::string_view name, int index) {
    load();
    if (index < 0 || index > 32767) raise(340, "Control array element '" + std::to_string(index) + "' doesn't exist");
    auto it = named_.find(name);
    if (it == named_.end() || it->second.elements.empty())
        raise(340, "Control array element '" + std::to_string(index) + "' doesn't exist");
    Named& array = it->second;
    if (array.elements.count(index)) raise(360, "Object already loaded");
    const Control& lowest = *array.elements.begin()->second;
    ControlDesign d = lowest.design();
    d.index = index;
    d.visible = false;
    auto c = std::make_unique<Control>(*this, std::move(d));
    Control& added = *c;
    // The new element goes after the array's last one; that one is near the end of the
    // controls (the array grows there), so the search for it starts from the end.
    auto last = std::find_if(controls_.rbegin(), controls_.rend(),
                             [&](const auto& x) { return x.get() == array.lastPlaced; });
    controls_.insert(last.base(), std::move(c));
    array.elements.emplace(index, &added);
    array.lastPlaced = &added;
    // The backend builds the element's widget or menu item on first notice.
    Runtime::get().backend().controlChanged(added, Prop::Visible);
    return added;
}

Control& Form::ctl(std::string_view name, int index) {
    if (Control* c = find(name, index)) return *c;
    raise(730, "Control '" + std::string(name) + "' not found");
}

void Form::resetDesign() {
    clearControls();
    caption_.clear();
    state_ = WindowState::Normal;
    design();
}

void Form::load() {
    if (loaded_ || loading_) return;
    loading_ = true;
    resetDesign();
    loaded_ = true;
    Runtime::get().added(*this);
    Runtime::get().backend().formLoaded(*this);
    loading_ = false;
    onLoad();
    onResize();
}

void Form::show(bool modal) {
    load();
    if (modal && visible_) raise(err::FormAlreadyShown);
    if (!modal && Runtime::get().modalForm() && Runtime::get().modalForm() != this && !visible_)
        raise(err::ModalFormShowing);
    visible_ = true;
    modal_ = modal;
    auto keep = weak_from_this().lock();
    Runtime::get().backend().showForm(*this, modal);
    if (modal) modal_ = false;
}

void Form::hide() {
    if (!loaded_) load();
    if (!visible_) return;
    visible_ = false;
    Runtime::get().backend().hideForm(*this);
}

bool Form::unload() {
    if (!loaded_) return true;
    auto keep = weak_from_this().lock();
    bool cancel = false;
    onQueryUnload(cancel);
    if (cancel) return false;
    if (!loaded_) return true;
    onUnload();
    if (visible_) {
        visible_ = false;
        Runtime::get().backend().hideForm(*this);
    }
    loaded_ = false;
    Runtime::get().backend().formUnloaded(*this);
    // The controls stay until the next load or the window's end: the handler that asked for
    // the unload may still be running in one of them.
    Runtime::get().removed(*this);
    return true;
}

void Form::setCaption(std::string caption) {
    caption_ = std::move(caption);
    notify(Prop::Caption);
}

void Form::setBackColor(std::int32_t colour) {
    backColor_ = colour;
    notify(Prop::BackColor);
}

int Form::scaleWidth() const { return std::max(0, width_ - kFrameWidth); }
int Form::scaleHeight() const {
    return std::max(0, height_ - kTitleHeight - (hasMenu() ? kMenuHeight : 0));
}

void Form::move(int left, int top, int width, int height) {
    if (width < 0 || height < 0 || width > kMaxWindowTwips || height > kMaxWindowTwips || left < -kMaxWindowTwips ||
        left > kMaxWindowTwips || top < -kMaxWindowTwips || top > kMaxWindowTwips)
        raise(380, "Invalid property value");
    bool sized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    notify(Prop::Geometry);
    if (sized && loaded_) onResize();
}

void Form::setClientSize(int width, int height) {
    move(left_, top_, width + kFrameWidth, height + kTitleHeight + (hasMenu() ? kMenuHeight : 0));
}

void Form::setWindowState(WindowState s) {
    state_ = s;
    notify(Prop::Geometry);
}

void Form::notify(Prop p) {
    if (loaded_) Runtime::get().backend().formChanged(*this, p);
}

void Form::keyDown(int& keyCode, int shift) {
    auto keep = weak_from_this().lock();
    if (keyPreview_) onKeyDown(keyCode, shift);
    if (keyCode == key::Escape && !cancelButton_.empty() && loaded_) {
        if (Control* c = find(cancelButton_)) {
            keyCode = 0;
            c->click();
        }
    }
}

void Form::resized() {
    if (loaded_) onResize();
}

void Form::activate() {
    Runtime::get().active_ = weak_from_this();
    onActivate();
}

void Form::setFocus() {
    load();
    Runtime::get().active_ = weak_from_this();
    notify(Prop::Focus);
}

void Form::requestClose() { unload(); }

// ---- Runtime ----

Runtime& Runtime::get() {
    static Runtime r;
    return r;
}

Backend& Runtime::backend() {
    if (!backend_) throw std::logic_error("no window backend installed");
    return *backend_;
}

void Runtime::end() {
    ended_ = true;
    if (backend_) backend_->endProgram();
}

void Runtime::reset() {
    auto forms = forms_;
    forms_.clear();
    for (auto& f : forms) {
        f->loaded_ = false;
        f->visible_ = false;
        f->clearControls();
    }
    ended_ = false;
    active_.reset();
    for (auto& hook : resetHooks_) hook();
}

Form* Runtime::modalForm() const {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if ((*it)->modal_ && (*it)->visible_) return it->get();
    return nullptr;
}

Form* Runtime::activeForm() const {
    auto f = active_.lock();
    return f && f->loaded() ? f.get() : nullptr;
}

void Runtime::added(Form& f) { forms_.push_back(f.shared_from_this()); }

void Runtime::removed(Form& f) {
    forms_.erase(std::remove_if(forms_.begin(), forms_.end(), [&](auto& p) { return p.get() == &f; }),
                 forms_.end());
}

}  // namespace kr::platform
