// The Qt backend on real widgets (offscreen): the multi-line text box's byte-exact store and
// its position mapping, and a small window's controls, menus, keys, closing and dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "text/ansi.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_text.hpp"
#include "qt_app.hpp"

Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace kr::platform {
namespace {

using kr::test::startQt;

class TestForm : public Form {
public:
    explicit TestForm(std::string name = "frmTesti") : Form(std::move(name)) {}

    int okClicks = 0, cancelClicks = 0, checkClicks = 0, openClicks = 0, changes = 0, labelClicks = 0, labelPresses = 0;
    bool refuseClose = false;
    int swallow = 0;  // the key code the window's key preview eats
    std::vector<std::pair<int, int>> previewed;

protected:
    void design() override {
        auto c = [&](const char* name, Kind kind, const char* caption, int l, int t, int w, int h,
                     const char* container = "") -> Control& {
            ControlDesign d;
            d.name = name;
            d.kind = kind;
            d.caption = caption;
            d.left = l, d.top = t, d.width = w, d.height = h;
            d.container = container;
            return add(std::move(d));
        };
        Control& viesti = c("lblViesti", Kind::Label, "Alku", 150, 150, 3000, 300);
        viesti.on().click = [this] { ++labelClicks; };
        viesti.on().mouseDown = [this](int, int) { ++labelPresses; };
        c("cmdOK", Kind::Button, "&OK", 150, 600, 1200, 375).on().click = [this] { ++okClicks; };
        c("cmdPeruuta", Kind::Button, "Peruuta", 1500, 600, 1200, 375).on().click = [this] { ++cancelClicks; };
        c("chkValinta", Kind::CheckBox, "Valinta", 150, 1050, 2400, 300).on().click = [this] { ++checkClicks; };
        c("txtHaku", Kind::TextBox, "", 150, 1500, 3000, 300);
        c("cboPolku", Kind::ComboBox, "", 3300, 1500, 2400, 300);
        c("fraTapa", Kind::Frame, "Tapa", 3300, 150, 2400, 1200);
        c("optEka", Kind::Option, "Eka", 150, 300, 1800, 300, "fraTapa");
        c("optToka", Kind::Option, "Toka", 150, 750, 1800, 300, "fraTapa");
        ControlDesign doc;
        doc.name = "txtTeksti";
        doc.kind = Kind::TextBox;
        doc.left = 0, doc.top = 1950, doc.width = 6000, doc.height = 2550;
        doc.multiLine = doc.scrollBars = true;
        doc.font = Font{"Courier New", 9.75};
        add(std::move(doc)).on().change = [this] { ++changes; };
        c("mnuTiedosto", Kind::Menu, "&Tiedosto", 0, 0, 0, 0);
        c("mnuAvaa", Kind::Menu, "&Avaa...", 0, 0, 0, 0, "mnuTiedosto").on().click = [this] { ++openClicks; };
        c("mnuViiva", Kind::Menu, "-", 0, 0, 0, 0, "mnuTiedosto");
        c("mnuLopeta", Kind::Menu, "&Lopeta", 0, 0, 0, 0, "mnuTiedosto");
        setDesign("Testi", 6000, 4500);
        setCancelButton("cmdPeruuta");
        setKeyPreview(true);
    }
    void onKeyDown(int& keyCode, int shift) override {
        previewed.emplace_back(keyCode, shift);
        if (keyCode == swallow) keyCode = 0;
    }
    void onQueryUnload(bool& cancel) override { cancel = refuseClose; }
};

class QtBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startQt(); }
    void SetUp() override {
        Runtime::get().reset();
        Runtime::get().setBackend(backend.get());
        form = std::make_shared<TestForm>();
        form->show();
    }
    void TearDown() override {
        auto forms = Runtime::get().forms();
        for (auto& f : forms) {
            if (auto* t = dynamic_cast<TestForm*>(f.get())) t->refuseClose = false;
            f->unload();
        }
        Runtime::get().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Runtime::get().setBackend(nullptr);
        backend.reset();
    }

    Control& text() { return form->ctl("txtTeksti"); }
    TextView* textWidget() { return dynamic_cast<TextView*>(widgetOf(text())); }
    // Keys go where the application's focus is, or to the window when nothing has it.
    static QWidget* focused(QWidget* window) {
        QWidget* f = QApplication::focusWidget();
        return f && f->window() == window ? f : window;
    }
    static void type(QWidget* w, int key, const QString& chars, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods, chars);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, chars);
        QCoreApplication::sendEvent(w, &release);
    }

    std::unique_ptr<QtBackend> backend = std::make_unique<QtBackend>();
    std::shared_ptr<TestForm> form;
};

std::string bytes(int from, int to) {
    std::string s;
    for (int b = from; b <= to; ++b) s += static_cast<char>(b);
    return s;
}

TEST_F(QtBackendTest, MultiLineTextReadsBackByteExact) {
    const std::string cases[] = {
        "a\r\nb\rc\nd\r\n\r\n",
        bytes(0x80, 0xFF),  // 0x81 0x8D 0x8F 0x90 0x9D among them
        bytes(0x00, 0xFF),
        "",
        "\n\r",
        "x\r",
        "\r\n\r\n\r",
    };
    for (const std::string& t : cases) {
        SCOPED_TRACE(::testing::PrintToString(t));
        text().setText(t);
        EXPECT_EQ(text().text(), t);
        EXPECT_EQ(text().textLength(), static_cast<std::int64_t>(t.size()));
        EXPECT_TRUE(text().textEquals(t));
        EXPECT_FALSE(text().textEquals(t + "x"));
        if (!t.empty()) {
            std::string other = t;
            other.back() = other.back() == 'z' ? 'y' : 'z';
            EXPECT_FALSE(text().textEquals(other));
        }
    }
    // A CR LF pair, a lone CR and a lone LF each end a line of the widget; a zero byte and the
    // other control bytes are shown as symbols.
    text().setText(std::string("a\r\nb\rc\nd\0\x01\r\n\r\n", 14));
    ASSERT_EQ(textWidget()->document().lineCount(), 6);
    const QString lines[] = {"a", "b", "c", QString::fromUtf8("d\u2205\u25AF"), "", ""};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(textWidget()->shownLine(i), lines[i]) << i;
}

TEST_F(QtBackendTest, MultiLineSelectionCountsBreaksAsTwo) {
    // a0 b1 CR2 LF3 c4 d5 CR6 LF7 CR8 LF9 e10 f11
    const std::string t = "ab\r\ncd\r\n\r\nef";
    text().setText(t);
    struct Case {
        std::int64_t start, length;
        std::string selected;
        std::int64_t readStart, readLength;
    } cases[] = {
        {4, 2, "cd", 4, 2},
        {1, 4, "b\r\nc", 1, 4},
        {6, 4, "\r\n\r\n", 6, 4},
        {10, 2, "ef", 10, 2},
        {0, 12, t, 0, 12},
        {11, 5, "f", 11, 1},     // clipped at the end
        {3, 0, "", 2, 0},        // inside a break: rounds to its start
        {3, 2, "\r\nc", 2, 3},   // a selection never splits a break
        {99, 0, "", 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        text().setSelection(c.start, c.length);
        EXPECT_EQ(text().selText(), c.selected);
        EXPECT_EQ(text().selStart(), c.readStart);
        EXPECT_EQ(text().selLength(), c.readLength);
    }

    text().setSelection(4, 2);
    int before = form->changes;
    text().setSelText("X\rY\r\nZ\n");
    EXPECT_EQ(form->changes, before + 1);
    EXPECT_EQ(text().text(), "ab\r\nX\rY\r\nZ\n\r\n\r\nef");
    EXPECT_EQ(text().selStart(), 11);
    EXPECT_EQ(text().selLength(), 0);
    text().setSelection(9, 3);  // ends between a CR and its LF: takes the whole break
    EXPECT_EQ(text().selText(), "Z\n\r\n");
}

TEST_F(QtBackendTest, ChangeRaisedOncePerEdit) {
    struct Step {
        const char* what;
        std::function<void()> act;
        int changes;
    } steps[] = {
        {"set", [&] { text().setText("eka\r\ntoka"); }, 1},
        {"same text", [&] { text().setText("eka\r\ntoka"); }, 0},
        {"other text", [&] { text().setText("eka\r\nkolmas"); }, 1},
        {"insert", [&] { text().setSelStart(3); text().setSelText("!"); }, 1},
        {"typed", [&] { type(textWidget(), Qt::Key_Q, "q"); }, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        int before = form->changes;
        s.act();
        EXPECT_EQ(form->changes - before, s.changes);
    }
    EXPECT_EQ(text().text(), "eka!q\r\nkolmas");
}

TEST_F(QtBackendTest, WindowShowsTheModel) {
    QWidget* w = windowOf(*form);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Testi");

    // Twips are pixels times 15; the client area is the model's scale size.
    auto* label = qobject_cast<QLabel*>(widgetOf(form->ctl("lblViesti")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(10, 10, 200, 20));
    EXPECT_EQ(label->parentWidget()->size(), QSize(400, 300));
    form->ctl("lblViesti").move(300, 450, 1500, 600);
    EXPECT_EQ(label->geometry(), QRect(20, 30, 100, 40));

    form->ctl("lblViesti").setCaption("Valmis \xe4");
    EXPECT_EQ(label->text(), QString::fromUtf8("Valmis ä"));
    form->setCaption("Uusi");
    EXPECT_EQ(w->windowTitle(), "Uusi");

    QFont f = textWidget()->font();
    EXPECT_EQ(f.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 9.75);

    // The user resizes the window: the model follows.
    w->resize(500, w->height() + 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->scaleWidth(), 500 * 15);
    EXPECT_EQ(form->scaleHeight(), 320 * 15);
}

// A caption a little wider in the host's font than the design allowed shows whole in a
// smaller font; one far too wide for its one line is shortened in the middle, whole in its
// tooltip; a short one keeps the design's size.
TEST_F(QtBackendTest, LabelCaptionsFitTheirDesignSize) {
    Control& c = form->ctl("lblViesti");
    auto* label = qobject_cast<QLabel*>(widgetOf(c));
    ASSERT_NE(label, nullptr);
    const QString caption = QStringLiteral("Olet kirjautunut tauolle.");
    const int wide = QFontMetrics(label->font()).horizontalAdvance(caption);
    c.move(150, 150, wide * 15 * 9 / 10, 255);  // nine tenths of what the design's font needs
    c.setCaption("Olet kirjautunut tauolle.");
    EXPECT_EQ(label->text(), caption);
    EXPECT_LT(label->font().pointSizeF(), 8.25);
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    EXPECT_TRUE(label->toolTip().isEmpty());

    const std::string longer(200, 'k');
    c.setCaption(longer);
    EXPECT_NE(label->text().toStdString(), longer);
    EXPECT_EQ(label->toolTip().toStdString(), longer);
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());

    // Two lines high: the words wrap in the design's size.
    c.move(150, 150, wide * 15 * 9 / 10, 600);
    c.setCaption("Olet kirjautunut tauolle.");
    EXPECT_NEAR(label->font().pointSizeF(), 8.25, 0.01);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->text(), caption);
    c.setCaption("Alku");
    EXPECT_NEAR(label->font().pointSizeF(), 8.25, 0.01);
}

TEST_F(QtBackendTest, WidgetsRaiseTheModelsEvents) {
    qobject_cast<QPushButton*>(widgetOf(form->ctl("cmdOK")))->click();
    EXPECT_EQ(form->okClicks, 1);

    auto* check = qobject_cast<QCheckBox*>(widgetOf(form->ctl("chkValinta")));
    check->click();
    EXPECT_EQ(form->ctl("chkValinta").value(), 1);
    EXPECT_EQ(form->checkClicks, 1);
    form->ctl("chkValinta").setValue(0);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(form->checkClicks, 2);

    // Options sit in their frame; a click turns the other one off and never its own.
    auto* first = qobject_cast<QRadioButton*>(widgetOf(form->ctl("optEka")));
    auto* second = qobject_cast<QRadioButton*>(widgetOf(form->ctl("optToka")));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parentWidget(), widgetOf(form->ctl("fraTapa")));
    EXPECT_EQ(second->geometry(), QRect(10, 50, 120, 20));
    first->click();
    second->click();
    second->click();
    EXPECT_EQ(form->ctl("optEka").value(), 0);
    EXPECT_EQ(form->ctl("optToka").value(), 1);
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());

    auto* line = qobject_cast<QLineEdit*>(widgetOf(form->ctl("txtHaku")));
    ASSERT_NE(line, nullptr);
    type(line, Qt::Key_A, "a");
    type(line, Qt::Key_Adiaeresis, QString::fromUtf8("ä"));
    EXPECT_EQ(form->ctl("txtHaku").text(), "a\xe4");
    form->ctl("txtHaku").setText("uusi");
    EXPECT_EQ(line->text(), "uusi");

    QMenuBar* bar = windowOf(*form)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&Tiedosto");
    QMenu* menu = bar->actions()[0]->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_EQ(menu->actions()[2]->text(), "&Lopeta");
    menu->actions()[0]->trigger();
    EXPECT_EQ(form->openClicks, 1);
}

TEST_F(QtBackendTest, KeysGoThroughTheWindowFirst) {
    QWidget* w = windowOf(*form);
    type(focused(w), Qt::Key_F, "\x06", Qt::ControlModifier);
    ASSERT_FALSE(form->previewed.empty());
    EXPECT_EQ(form->previewed.back(), std::make_pair(70, shift::Ctrl));

    type(focused(w), Qt::Key_Escape, "\x1b");
    EXPECT_EQ(form->cancelClicks, 1);

    // A key the preview zeroes never reaches the focused box.
    w->activateWindow();
    QCoreApplication::processEvents();
    auto* line = qobject_cast<QLineEdit*>(widgetOf(form->ctl("txtHaku")));
    line->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), line);
    form->swallow = 'Q';
    type(line, Qt::Key_Q, "q");
    type(line, Qt::Key_W, "w");
    EXPECT_EQ(form->ctl("txtHaku").text(), "w");
}

TEST_F(QtBackendTest, ClosingAsksTheForm) {
    QWidget* w = windowOf(*form);
    form->refuseClose = true;
    w->close();
    EXPECT_TRUE(form->loaded());
    EXPECT_TRUE(w->isVisible());
    form->refuseClose = false;
    w->close();
    EXPECT_FALSE(form->loaded());
    EXPECT_EQ(windowOf(*form), nullptr);
}

TEST_F(QtBackendTest, ModalShowReturnsWhenHidden) {
    auto dialog = std::make_shared<TestForm>("frmDialogi");
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        QWidget* d = windowOf(*dialog);
        wasModal = d && d->isVisible() && d->windowModality() == Qt::ApplicationModal;
        dialog->hide();
    });
    dialog->show(true);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(windowOf(*dialog)->isVisible());
    EXPECT_TRUE(dialog->loaded());
}

TEST_F(QtBackendTest, MessageBoxAnswersInFinnish) {
    struct Case {
        int buttons;
        QStringList texts;
        QString press;  // a button's text, or empty for Escape
        int answer;
    } cases[] = {
        {mb::YesNoCancel | mb::Question, {QString::fromUtf8("&Kyllä"), "&Ei", "&Peruuta"}, "&Ei", mb::No},
        {mb::YesNoCancel, {QString::fromUtf8("&Kyllä"), "&Ei", "&Peruuta"}, "", mb::Cancel},
        {mb::YesNo, {QString::fromUtf8("&Kyllä"), "&Ei"}, "", mb::No},
        {mb::OKOnly, {"&OK"}, "", mb::OK},
        {mb::OKCancel | mb::DefaultButton2, {"&OK", "&Peruuta"}, "&OK", mb::OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        QStringList seen, keys;
        bool defaultSecond = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            for (QAbstractButton* b : box->buttons()) {
                seen << b->text();
                if (!b->shortcut().isEmpty()) keys << b->shortcut().toString();
            }
            defaultSecond = box->defaultButton() && box->defaultButton()->text() == "&Peruuta";
            if (c.press.isEmpty()) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &esc);
            } else {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == c.press) b->click();
            }
        });
        EXPECT_EQ(backend->msgBox("Tallennetaanko?", c.buttons, "Muistio"), c.answer);
        seen.sort();
        QStringList want = c.texts;
        want.sort();
        EXPECT_EQ(seen, want);
        EXPECT_EQ(defaultSecond, (c.buttons & mb::DefaultButton2) != 0);
        // Yes and No answer to Alt and their first letter.
        EXPECT_EQ(keys.contains("Alt+K"), c.texts.contains(QString::fromUtf8("&Kyllä"))) << keys.join(',').toStdString();
        EXPECT_EQ(keys.contains("Alt+E"), c.texts.contains("&Ei"));
    }
}

// A short question under a long title: the box is wide enough that the title is not cut.
TEST_F(QtBackendTest, DialogsAreWideEnoughForTheirTitle) {
    const std::string title = kr::text::utf8ToAnsi("Kuvero palvelut - aikaleiman työntekijän nimi ja sen kysyminen");
    for (bool input : {false, true}) {
        SCOPED_TRACE(input ? "input box" : "message box");
        int width = 0, titleWidth = 0;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            QFont bold = box->font();
            bold.setBold(true);
            titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            width = box->width();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &esc);
        });
        if (input) backend->inputBox("Nimi?", title, "");
        else backend->msgBox("Tyhjäksi?", mb::YesNo, title);
        ASSERT_GT(titleWidth, 300);
        EXPECT_GT(width, titleWidth);
    }
}

// The clipboard holds host text: LF line breaks out, any line break in as CR LF.
TEST_F(QtBackendTest, ClipboardSpeaksTheHostsLineBreaks) {
    const std::pair<std::string, QString> out[] = {
        {"a\r\nb\nc\rd", "a\nb\nc\nd"},  // a message's lone CR and LF break its lines too
        {"\xE4\x80", QString::fromUtf8("ä€")},
    };
    for (const auto& [model, host] : out) {
        backend->clipboardSetText(model);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), host);
    }
    const std::pair<QString, std::string> in[] = {
        {"x\ny\r\nz\rw", "x\r\ny\r\nz\r\nw"},
        {QString::fromUtf8("Ω←↓∅"), std::string("?\r\n\0", 4)},
    };
    for (const auto& [host, model] : in) {
        QGuiApplication::clipboard()->setText(host);
        EXPECT_EQ(backend->clipboardText(), model);
    }
}

TEST(QtNameFilters, WindowsFilterToQt) {
    struct Case {
        const char* windows;
        QStringList qt;
    } cases[] = {
        {"Tekstitiedostot (*.txt)|*.txt|Kaikki tiedostot (*.*)|*.*||",
         {"Tekstitiedostot (*.txt)", "Kaikki tiedostot (*)"}},
        {"Name2|*.a;*.b||", {"Name2 (*.a *.b)"}},
        {"Loki (*.log)|*.log;*.txt", {"Loki (*.log) (*.log *.txt)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(qtNameFilters(c.windows), c.qt) << c.windows;
}

}  // namespace

// A window without a control box has no close button and no system menu; every other fixed
// dialog keeps its close button.
TEST_F(QtBackendTest, AWindowWithoutAControlBoxHasNoCloseButton) {
    class Dialog : public Form {
    public:
        Dialog(std::string name, bool box) : Form(std::move(name)), box_(box) {}

    protected:
        void design() override {
            setDesign("Dialogi", 3000, 1500);
            setBorder(BorderStyle::FixedDialog, false);
            setControlBox(box_);
        }

    private:
        bool box_;
    };
    for (bool box : {true, false}) {
        auto dialog = std::make_shared<Dialog>(box ? "frmLaatikolla" : "frmIlman", box);
        dialog->load();
        const Qt::WindowFlags flags = windowOf(*dialog)->windowFlags();
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), box) << dialog->name();
        EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), box) << dialog->name();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << dialog->name();
        dialog->unload();
    }
}


// A one-line box, and the text of an editable combo box, keep only what Windows-1252 holds: a
// character the code page lacks is left out as it is typed or pasted, so the model never gets a
// "?" in its place.
TEST_F(QtBackendTest, OneLineBoxesLeaveOutWhatTheCodePageLacks) {
    for (const char* name : {"txtHaku", "cboPolku"}) {
        QWidget* w = widgetOf(form->ctl(name));
        auto* line = qobject_cast<QLineEdit*>(w);
        if (auto* box = qobject_cast<QComboBox*>(w)) line = box->lineEdit();
        ASSERT_NE(line, nullptr) << name;
        line->setFocus();
        line->insert(QString::fromUtf8("H\u00e4\u6f22\U0001F600llo \u20ac"));  // pasted
        EXPECT_EQ(line->text(), QString::fromUtf8("H\u00e4llo \u20ac")) << name;
        type(line, Qt::Key_unknown, QString::fromUtf8("\u6f22"));  // typed
        type(line, Qt::Key_A, QStringLiteral("a"));
        EXPECT_EQ(form->ctl(name).text(), "H\xE4llo \x80" "a") << name;
    }
}

}  // namespace kr::platform

namespace kr::platform {
namespace {

// A label clicks when the left button goes down and up on it; a release elsewhere, or another
// button, is a press only.
TEST_F(QtBackendTest, ALabelClicksOnPressAndReleaseOverIt) {
    QWidget* label = widgetOf(form->ctl("lblViesti"));
    ASSERT_NE(label, nullptr);
    const QPointF inside(5, 5), outside(label->width() + 40, label->height() + 40);
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton b) {
        QMouseEvent e(type, at, label->mapToGlobal(at), b, type == QEvent::MouseButtonPress ? b : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(label, &e);
    };
    struct Case {
        const char* what;
        QPointF releaseAt;
        Qt::MouseButton button;
        int clicks;
    };
    const Case cases[] = {
        {"left press and release on it", inside, Qt::LeftButton, 1},
        {"released elsewhere", outside, Qt::LeftButton, 0},
        {"right button", inside, Qt::RightButton, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        form->labelClicks = form->labelPresses = 0;
        mouse(QEvent::MouseButtonPress, inside, k.button);
        mouse(QEvent::MouseButtonRelease, k.releaseAt, k.button);
        EXPECT_EQ(form->labelPresses, 1);
        EXPECT_EQ(form->labelClicks, k.clicks);
    }
    // A release without its press on the label is no click either.
    form->labelClicks = 0;
    mouse(QEvent::MouseButtonRelease, inside, Qt::LeftButton);
    EXPECT_EQ(form->labelClicks, 0);
}

// Alt with a caption's access key presses the button as the window system's key would; Alt with
// a letter no caption carries types nothing into a box.
TEST_F(QtBackendTest, AltWithAnAccessKeyPressesItsButtonAndOtherwiseTypesNothing) {
    QWidget* w = windowOf(*form);
    QApplication::setActiveWindow(w);
    auto* line = qobject_cast<QLineEdit*>(widgetOf(form->ctl("txtHaku")));
    line->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), line);
    type(line, Qt::Key_A, "a");
    type(line, Qt::Key_X, "x", Qt::AltModifier);
    EXPECT_EQ(form->ctl("txtHaku").text(), "a");

    // The button shows itself pressed for a moment, and its click comes when it lets go.
    auto* ok = qobject_cast<QPushButton*>(widgetOf(form->ctl("cmdOK")));
    qt_handleKeyEvent(w->windowHandle(), QEvent::KeyPress, Qt::Key_O, Qt::AltModifier, "o", false, 1);
    qt_handleKeyEvent(w->windowHandle(), QEvent::KeyRelease, Qt::Key_O, Qt::AltModifier, "o", false, 1);
    ASSERT_TRUE(ok->isDown());
    while (ok->isDown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(form->okClicks, 1);
    EXPECT_EQ(form->ctl("txtHaku").text(), "a");
}

}  // namespace
}  // namespace kr::platform
