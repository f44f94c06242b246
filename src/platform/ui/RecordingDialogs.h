// A Dialogs for tests: records every box and input prompt with its caption, text, icon and
// buttons, and answers from queues filled by the test. Installs itself for its lifetime.
#pragma once

#include "platform/ui/Dialogs.h"

#include <deque>
#include <vector>

namespace ui {

struct RecordedMessage {
    std::string caption;
    std::string text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer answer = Answer::Ok;
};

struct RecordedInput {
    std::string caption;
    std::string prompt;
    std::string value;
    std::optional<std::string> answer;
};

class RecordingDialogs : public Dialogs {
public:
    RecordingDialogs();
    ~RecordingDialogs() override;
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    // Answers for the next boxes, in order. With none queued a box answers its default button.
    // An answer the box does not offer throws std::logic_error (a fault in the test).
    std::deque<Answer> answers;
    // Answers for the next input prompts; with none queued a prompt is cancelled.
    std::deque<std::optional<std::string>> inputAnswers;

    std::vector<RecordedMessage> messages;
    std::vector<RecordedInput> inputs;
    std::vector<Cursor> cursorChanges;

    Answer messageBox(const std::string& caption, const std::string& text, Icon icon,
                      Buttons buttons) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;
    Cursor cursor() const override { return m_cursor; }
    void setCursor(Cursor cursor) override;

private:
    Dialogs* m_previous = nullptr;
    Cursor m_cursor = Cursor::Default;
};

}  // namespace ui
