#include "platform/ui/Dialogs.h"

#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {

QMessageBox::StandardButton toQt(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

const Answer kAllAnswers[] = {Answer::Ok, Answer::Cancel, Answer::Yes, Answer::No,
                              Answer::Retry, Answer::Abort, Answer::Ignore};

// What closing the box without a button means.
Answer escapeAnswer(Buttons buttons)
{
    for (Answer a : {Answer::Cancel, Answer::No, Answer::Ok})
        if (offers(buttons, a))
            return a;
    return Answer::Ignore;   // Retry/Ignore and Abort/Retry/Ignore
}

class QtDialogs : public Dialogs {
public:
    Answer messageBox(const std::string& caption, const std::string& text, Icon icon,
                      Buttons buttons) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(text::toQString(caption));
        box.setText(text::toQString(text));
        switch (icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        }
        QMessageBox::StandardButtons set;
        for (Answer a : kAllAnswers)
            if (offers(buttons, a))
                set |= toQt(a);
        box.setStandardButtons(set);
        box.setDefaultButton(toQt(defaultAnswer(buttons)));
        box.setEscapeButton(toQt(escapeAnswer(buttons)));
        const int pressed = box.exec();
        for (Answer a : kAllAnswers)
            if (offers(buttons, a) && pressed == toQt(a))
                return a;
        return escapeAnswer(buttons);
    }

    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override
    {
        bool ok = false;
        const QString s = QInputDialog::getText(QApplication::activeWindow(), text::toQString(caption),
                                                text::toQString(prompt), QLineEdit::Normal,
                                                text::toQString(value), &ok);
        if (!ok)
            return std::nullopt;
        return text::fromQString(s);
    }

    Cursor cursor() const override { return m_cursor; }

    void setCursor(Cursor cursor) override
    {
        if (cursor == m_cursor)
            return;
        if (cursor == Cursor::Hourglass)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
        m_cursor = cursor;
    }

private:
    Cursor m_cursor = Cursor::Default;
};

Dialogs*& installed()
{
    static Dialogs* d = nullptr;
    return d;
}

}  // namespace

Dialogs& dialogs()
{
    if (installed())
        return *installed();
    static QtDialogs qt;
    return qt;
}

Dialogs* installDialogs(Dialogs* d)
{
    Dialogs* previous = installed();
    installed() = d;
    return previous;
}

bool offers(Buttons buttons, Answer answer)
{
    switch (buttons) {
    case Buttons::Ok: return answer == Answer::Ok;
    case Buttons::OkCancel: return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::YesNo: return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesNoCancel:
        return answer == Answer::Yes || answer == Answer::No || answer == Answer::Cancel;
    case Buttons::RetryCancel: return answer == Answer::Retry || answer == Answer::Cancel;
    case Buttons::RetryIgnore: return answer == Answer::Retry || answer == Answer::Ignore;
    case Buttons::AbortRetryIgnore:
        return answer == Answer::Abort || answer == Answer::Retry || answer == Answer::Ignore;
    }
    return false;
}

Answer defaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    case Buttons::RetryCancel:
    case Buttons::RetryIgnore: return Answer::Retry;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    return Answer::Ok;
}

Answer messageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons)
{
    return dialogs().messageBox(caption, text, icon, buttons);
}

void showError(const std::string& text, const std::string& caption)
{
    dialogs().messageBox(caption, text, Icon::Error, Buttons::Ok);
}

void showInformation(const std::string& text, const std::string& caption)
{
    dialogs().messageBox(caption, text, Icon::Information, Buttons::Ok);
}

void showWarning(const std::string& text, const std::string& caption)
{
    dialogs().messageBox(caption, text, Icon::Warning, Buttons::Ok);
}

bool confirm(const std::string& text, const std::string& caption)
{
    return dialogs().messageBox(caption, text, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

std::string inputBox(const std::string& caption, const std::string& prompt, const std::string& value)
{
    return dialogs().inputBox(caption, prompt, value).value_or(value);
}

bool inputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    auto answer = dialogs().inputBox(caption, prompt, value);
    if (!answer)
        return false;
    value = std::move(*answer);
    return true;
}

WaitCursor::WaitCursor() : m_saved(dialogs().cursor())
{
    dialogs().setCursor(Cursor::Hourglass);
}

WaitCursor::~WaitCursor()
{
    dialogs().setCursor(m_saved);
}

}  // namespace ui
