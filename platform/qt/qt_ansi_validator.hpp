#pragma once
// One-line text boxes hold what the family's files hold: Windows-1252. A character the code page
// lacks is left out as it is typed or pasted, with a beep, so what the box shows is what is saved
// (never a silent "?").
#include <QValidator>

namespace kr::platform {

class AnsiValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

}  // namespace kr::platform
