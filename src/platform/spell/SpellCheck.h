// Spell checking of memo texts: a dictionary (hunspell affix and word files) with the user's
// own word list beside it, and a run over a text that finds each unknown word in turn and
// asks what to do with it. The dialog that asks the user is SpellDialog.h; tests answer
// through the run's decision function instead.
//
// The dictionary folder holds "<name>.aff" and "<name>.dic" (the name as configured, found
// without regard to case) and the user dictionary, one word a line in cp1252. Without such
// files there the system's English dictionary is used. UI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class Hunspell;

namespace spell {

class TSpellChecker {
public:
    // Folder: native path of the dictionary folder. Throws std::runtime_error naming what is
    // missing when no dictionary can be found.
    TSpellChecker(const std::filesystem::path &Folder, const std::string &Dictionary = "ENGLISH",
                  const std::string &UserDictionary = "USERDCT.TXT");
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker &) = delete;
    TSpellChecker &operator=(const TSpellChecker &) = delete;

    bool check(const QString &Word) const;
    // At most Max suggestions, best first.
    QStringList suggest(const QString &Word, int Max = 10) const;
    // Adds the word to the user dictionary file and to this checker. Throws std::runtime_error
    // when the file cannot be written.
    void addToUserDictionary(const QString &Word);
    // Accepted for the rest of this checker's life.
    void ignoreAll(const QString &Word) { m_ignored.insert(Word); }

    const std::filesystem::path &UserDictionaryFile() const { return m_userFile; }

private:
    std::unique_ptr<Hunspell> m_hunspell;
    std::filesystem::path m_userFile;
    std::set<QString> m_user;
    std::set<QString> m_ignored;
};

// A word of a text: letters and digits, with apostrophes inside ("don't").
struct TWordSpan {
    int start = 0;
    int length = 0;
};
// The first word at or after From that the checker does not know. Words in capitals and
// words with digits are checked too.
std::optional<TWordSpan> NextMisspelling(const TSpellChecker &Checker, const QString &Text, int From);

// What the user chose for one unknown word.
struct TSpellDecision {
    enum Kind { Ignore, IgnoreAll, Change, ChangeAll, Add, Stop };
    Kind kind = Ignore;
    QString replacement;   // Change and ChangeAll
};

// Where the run reads and writes the text: an editor, so that its own change handling (a
// memo bound to a field) sees each correction.
class TSpellTarget {
public:
    virtual ~TSpellTarget() = default;
    virtual QString text() const = 0;
    virtual void replace(int Start, int Length, const QString &With) = 0;
    // Shows the word being asked about.
    virtual void select(int Start, int Length) = 0;
};

// Runs from the start of the text to its end. Decide is asked for each unknown word with
// its suggestions; Add asks Confirm first (confirm additions). Returns false when stopped.
bool RunSpellCheck(TSpellChecker &Checker, TSpellTarget &Target,
                   const std::function<TSpellDecision(const QString &Word, const QStringList &Suggestions)> &Decide,
                   const std::function<bool(const QString &Word)> &Confirm);

}  // namespace spell
