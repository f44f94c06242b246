// The spell-check dialog every memo editor shares: it walks an edit's text from the start,
// shows each unknown word with up to ten suggestions, and changes, ignores or adds it to the
// user dictionary (after asking), then says the check is complete. UI thread only.
#pragma once

#include "platform/spell/SpellCheck.h"

#include <QDialog>

#include <filesystem>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace spell {

class TSpellDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSpellDialog(QWidget *parent = nullptr);

    // As configured for the memo editors: the folder with the dictionary and the user list.
    std::filesystem::path DictionaryFolder;
    std::string Dictionary = "ENGLISH";
    std::string UserDictionary = "USERDCT.TXT";

    // Checks the edit's whole text; corrections go through the edit. False when the user
    // stopped or no dictionary could be loaded (an error box says which).
    bool Check(QPlainTextEdit *Edit);

    // One question: what to do with Word.
    TSpellDecision Ask(const QString &Word, const QStringList &Suggestions);

    QLabel *NotFound = nullptr;
    QLineEdit *ChangeTo = nullptr;
    QListWidget *Suggestions = nullptr;
    QPushButton *IgnoreBtn = nullptr;
    QPushButton *IgnoreAllBtn = nullptr;
    QPushButton *ChangeBtn = nullptr;
    QPushButton *ChangeAllBtn = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    TSpellDecision m_decision;
};

}  // namespace spell
