// Message boxes, input boxes and the hourglass cursor behind one small interface, so that
// application code asks the user through the free functions below and tests answer through
// RecordingDialogs instead of a window. Texts are cp1252. UI thread only.
#pragma once

#include <optional>
#include <string>

namespace ui {

enum class Icon { None, Error, Information, Warning, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, RetryIgnore, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };
enum class Cursor { Default, Hourglass };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal box and returns the button pressed (closing the box answers Cancel, No or
    // Ok, whichever the set has, the first of these).
    virtual Answer messageBox(const std::string& caption, const std::string& text, Icon icon,
                              Buttons buttons) = 0;
    // A one-line text prompt starting with `value`; nothing when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& value) = 0;
    virtual Cursor cursor() const = 0;
    virtual void setCursor(Cursor cursor) = 0;
};

// The installed implementation; the Qt one unless a test installed another.
Dialogs& dialogs();
// Installs `d` (nullptr: back to Qt) and returns the one it replaces. Not owned.
Dialogs* installDialogs(Dialogs* d);

// Whether the set has that button.
bool offers(Buttons buttons, Answer answer);
// The set's first button, the one Enter presses: OK, Yes, Retry or Abort.
Answer defaultAnswer(Buttons buttons);

Answer messageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons);
// Error icon, one OK button.
void showError(const std::string& text, const std::string& caption = "Error");
void showInformation(const std::string& text, const std::string& caption = "Information");
void showWarning(const std::string& text, const std::string& caption = "Warning");
// Question icon, Yes and No; true for Yes.
bool confirm(const std::string& text, const std::string& caption = "Confirm");
// The text entered, or `value` unchanged when cancelled.
std::string inputBox(const std::string& caption, const std::string& prompt, const std::string& value);
// True and the text in `value` when confirmed; false and `value` untouched when cancelled.
bool inputQuery(const std::string& caption, const std::string& prompt, std::string& value);

// Shows the hourglass for its lifetime and then restores the cursor it found.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Cursor m_saved;
};

}  // namespace ui
