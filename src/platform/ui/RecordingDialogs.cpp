#include "platform/ui/RecordingDialogs.h"

#include <stdexcept>

namespace ui {

RecordingDialogs::RecordingDialogs() : m_previous(installDialogs(this)) {}

RecordingDialogs::~RecordingDialogs()
{
    installDialogs(m_previous);
}

Answer RecordingDialogs::messageBox(const std::string& caption, const std::string& text, Icon icon,
                                    Buttons buttons)
{
    Answer answer = defaultAnswer(buttons);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    messages.push_back({caption, text, icon, buttons, answer});
    if (!offers(buttons, answer))
        throw std::logic_error("queued answer not offered by the box: " + text);
    return answer;
}

std::optional<std::string> RecordingDialogs::inputBox(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::string& value)
{
    std::optional<std::string> answer;
    if (!inputAnswers.empty()) {
        answer = inputAnswers.front();
        inputAnswers.pop_front();
    }
    inputs.push_back({caption, prompt, value, answer});
    return answer;
}

void RecordingDialogs::setCursor(Cursor cursor)
{
    m_cursor = cursor;
    cursorChanges.push_back(cursor);
}

}  // namespace ui
