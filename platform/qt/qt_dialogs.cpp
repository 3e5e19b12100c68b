// The dialogs the platform shows for a program: message boxes with the Finnish buttons,
// input boxes and the file dialog, whose Windows filter list becomes Qt's name filters.
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/qt/qt_backend.hpp"
#include "platform/qt/qt_backend_internal.hpp"

namespace kr::platform {

using namespace qt_internal;

QStringList qtNameFilters(std::string_view filter) {
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : filter) {
        if (ch == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    QStringList out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        QString name = toQ(parts[i]).trimmed();
        if (name.isEmpty()) break;  // the closing "||"
        QStringList patterns;
        for (const QString& p : toQ(parts[i + 1]).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString t = p.trimmed();
            if (t.isEmpty()) continue;
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);  // any file, dot or not
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        // A name that already shows its patterns in parentheses has them replaced by the host's.
        if (name.endsWith(QLatin1Char(')'))) {
            qsizetype open = name.lastIndexOf(QLatin1Char('('));
            QString shown = name.mid(open + 1, name.size() - open - 2);
            shown.replace(QLatin1Char(';'), QLatin1Char(' '));
            QString given = toQ(parts[i + 1]);
            given.replace(QLatin1Char(';'), QLatin1Char(' '));
            if (open >= 0 && shown.simplified() == given.simplified()) name = name.left(open).trimmed();
        }
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

namespace {

// A dialog is as narrow as its text and buttons, and the window manager cuts a longer title
// short. Dialogs are made wide enough for their title in a bold title face, with room for the
// title bar's icon and buttons.
int titleWidth(const QWidget& dialog) {
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    const QFontMetrics m(titleFont);
    return m.horizontalAdvance(dialog.windowTitle()) + 6 * m.height();
}

// A message box sizes itself when shown; a spacer across its grid keeps it from shrinking.
void fitTitle(QMessageBox& box) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

int QtBackend::msgBox(const std::string& prompt, int buttons, const std::string& title) {
    struct Choice {
        int answer;
        QString text;
        QMessageBox::ButtonRole role;
    };
    // Every button answers to its letter, with Alt or without (K, E, P, O: no two alike in
    // any box); Enter takes the default button.
    const Choice ok{mb::OK, QStringLiteral("&OK"), QMessageBox::AcceptRole};
    const Choice cancel{mb::Cancel, QStringLiteral("&Peruuta"), QMessageBox::RejectRole};
    const Choice yes{mb::Yes, QString::fromUtf8("&Kyll\u00e4"), QMessageBox::YesRole};
    const Choice no{mb::No, QStringLiteral("&Ei"), QMessageBox::NoRole};
    std::vector<Choice> choices;
    // Escape (and the window's close button) cancels where the box can. A Yes/No box has no
    // cancel: there it answers No, which in each of the family's questions ("Poistetaanko...",
    // "Lopetatko ohjelman", "Maksetaanko silti...") leaves everything as it was. A question
    // whose No would drop the user's work has a Cancel button.
    int escape;
    switch (buttons & 7) {
    case mb::OKCancel: choices = {ok, cancel}; escape = mb::Cancel; break;
    case mb::YesNoCancel: choices = {yes, no, cancel}; escape = mb::Cancel; break;
    case mb::YesNo: choices = {yes, no}; escape = mb::No; break;
    default: choices = {ok}; escape = mb::OK; break;
    }

    QMessageBox box(dialogParent());
    box.setWindowTitle(toQ(title.empty() ? AppTitle() : title));
    box.setTextFormat(Qt::PlainText);
    box.setText(lines(prompt));
    switch (buttons & 0x70) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<QPushButton*> pushed;
    for (const Choice& c : choices) {
        pushed.push_back(box.addButton(c.text, c.role));
        if (c.answer == escape) box.setEscapeButton(pushed.back());
    }
    box.setDefaultButton(pushed[(buttons & mb::DefaultButton2) && pushed.size() > 1 ? 1 : 0]);
    fitTitle(box);
    box.exec();
    for (std::size_t i = 0; i < pushed.size(); ++i)
        if (box.clickedButton() == pushed[i]) return choices[i].answer;
    return escape;
}

std::optional<std::string> QtBackend::inputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) {
    QInputDialog d(dialogParent());
    d.setInputMode(QInputDialog::TextInput);
    d.setWindowTitle(toQ(title.empty() ? AppTitle() : title));
    // The prompt names the text line for Alt and its letter: an "&" of the prompt is shown as
    // it is, never taken for an access key that could take the buttons' letters.
    QString prompted = lines(prompt);
    prompted.replace(QLatin1Char('&'), QStringLiteral("&&"));
    d.setLabelText(prompted);
    d.setTextValue(toQ(defaultText));
    // Enter is OK, Escape Peruuta; Alt+O and Alt+P press them from the text line.
    d.setOkButtonText(QStringLiteral("&OK"));
    d.setCancelButtonText(QStringLiteral("&Peruuta"));
    // The dialog's layout fixes its size to what its widgets need: the label asks for the room.
    if (auto* label = d.findChild<QLabel*>()) label->setMinimumWidth(titleWidth(d));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return fromQ(d.textValue());
}

std::optional<std::string> QtBackend::fileDialog(const FileDialogRequest& r) {
    QFileDialog d(dialogParent(), toQ(r.title));
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(!r.save && (r.flags & 4096) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (r.save && !(r.flags & 2)) d.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters = qtNameFilters(r.filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        int i = r.filterIndex >= 1 && r.filterIndex <= filters.size() ? r.filterIndex - 1 : 0;
        d.selectNameFilter(filters[i]);
    }
    std::string ext = r.defaultExt;
    while (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (!ext.empty() && ext.find_first_of("*?") == std::string::npos) d.setDefaultSuffix(toQ(ext));
    if (!r.initDir.empty()) d.setDirectory(hostToQ(files::HostPath(r.initDir)));
    if (!r.fileName.empty()) {
        // A name with a folder opens in that folder.
        bool hasFolder = r.fileName.find_first_of("\\/:") != std::string::npos;
        d.selectFile(hasFolder ? hostToQ(files::HostPath(r.fileName)) : toQ(r.fileName));
    }
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    QStringList chosen = d.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return files::FromHost(files::fs::path(chosen.first().toStdString()));
}

}  // namespace kr::platform
