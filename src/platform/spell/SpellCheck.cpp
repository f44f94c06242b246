#include "platform/spell/SpellCheck.h"

#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"

#include <hunspell/hunspell.hxx>

#include <fstream>
#include <map>
#include <stdexcept>

namespace spell {

namespace fs = std::filesystem;

namespace {

// Where the system keeps its hunspell dictionaries.
const char *const kSystemFolders[] = {"/usr/share/hunspell", "/usr/share/myspell/dicts"};
const char *const kSystemDictionary = "en_US";

bool isWordChar(QChar c) { return c.isLetterOrNumber(); }

// Words in the dictionary's own encoding: UTF-8, else a single-byte one.
std::string encode(const Hunspell &h, const QString &Word)
{
    return h.get_dict_encoding() == "UTF-8" ? Word.toStdString() : Word.toLatin1().toStdString();
}
QString decode(const Hunspell &h, const std::string &Word)
{
    return h.get_dict_encoding() == "UTF-8" ? QString::fromStdString(Word)
                                                                    : QString::fromLatin1(Word.data(), qsizetype(Word.size()));
}

}  // namespace

TSpellChecker::TSpellChecker(const fs::path &Folder, const std::string &Dictionary, const std::string &UserDictionary)
{
    std::optional<fs::path> aff = winfs::ResolveNoCase(Folder, Dictionary + ".aff");
    std::optional<fs::path> dic = winfs::ResolveNoCase(Folder, Dictionary + ".dic");
    for (const char *system : kSystemFolders) {
        if (aff && dic)
            break;
        aff = winfs::ResolveNoCase(system, std::string(kSystemDictionary) + ".aff");
        dic = winfs::ResolveNoCase(system, std::string(kSystemDictionary) + ".dic");
    }
    if (!aff || !dic)
        throw std::runtime_error("No dictionary \"" + Dictionary + "\" in " + Folder.string() +
                                 " and no system dictionary " + kSystemDictionary);
    m_hunspell = std::make_unique<Hunspell>(aff->c_str(), dic->c_str());

    const std::string userName = text::cp1252ToUtf8(UserDictionary);
    m_userFile = winfs::ResolveNoCase(Folder, userName).value_or(Folder / userName);
    std::ifstream in(m_userFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            m_user.insert(text::toQString(line));
    }
}

TSpellChecker::~TSpellChecker() = default;

bool TSpellChecker::check(const QString &Word) const
{
    if (m_user.count(Word) || m_ignored.count(Word))
        return true;
    return m_hunspell->spell(encode(*m_hunspell, Word));
}

QStringList TSpellChecker::suggest(const QString &Word, int Max) const
{
    QStringList out;
    for (const std::string &s : m_hunspell->suggest(encode(*m_hunspell, Word))) {
        if (out.size() >= Max)
            break;
        out << decode(*m_hunspell, s);
    }
    return out;
}

void TSpellChecker::addToUserDictionary(const QString &Word)
{
    std::ofstream out(m_userFile, std::ios::binary | std::ios::app);
    out << text::fromQString(Word) << "\r\n";
    out.flush();
    if (!out)
        throw std::runtime_error("Cannot write the user dictionary " + m_userFile.string());
    m_user.insert(Word);
    m_hunspell->add(encode(*m_hunspell, Word));
}

std::optional<TWordSpan> NextMisspelling(const TSpellChecker &Checker, const QString &Text, int From)
{
    int i = From;
    const int n = int(Text.size());
    while (i < n) {
        while (i < n && !isWordChar(Text[i]))
            ++i;
        const int start = i;
        while (i < n && (isWordChar(Text[i]) || (Text[i] == QLatin1Char('\'') && i + 1 < n && isWordChar(Text[i + 1]) &&
                                                  i > start)))
            ++i;
        if (i > start && !Checker.check(Text.mid(start, i - start)))
            return TWordSpan{start, i - start};
    }
    return std::nullopt;
}

bool RunSpellCheck(TSpellChecker &Checker, TSpellTarget &Target,
                   const std::function<TSpellDecision(const QString &, const QStringList &)> &Decide,
                   const std::function<bool(const QString &)> &Confirm)
{
    std::map<QString, QString> changeAll;
    int from = 0;
    while (const auto span = NextMisspelling(Checker, Target.text(), from)) {
        const QString word = Target.text().mid(span->start, span->length);
        if (const auto it = changeAll.find(word); it != changeAll.end()) {
            Target.replace(span->start, span->length, it->second);
            from = span->start + int(it->second.size());
            continue;
        }
        Target.select(span->start, span->length);
        const TSpellDecision d = Decide(word, Checker.suggest(word));
        from = span->start + span->length;
        switch (d.kind) {
        case TSpellDecision::Stop:
            return false;
        case TSpellDecision::Ignore:
            break;
        case TSpellDecision::IgnoreAll:
            Checker.ignoreAll(word);
            break;
        case TSpellDecision::ChangeAll:
            changeAll[word] = d.replacement;
            [[fallthrough]];
        case TSpellDecision::Change:
            Target.replace(span->start, span->length, d.replacement);
            from = span->start + int(d.replacement.size());
            break;
        case TSpellDecision::Add:
            if (Confirm(word))
                Checker.addToUserDictionary(word);
            break;
        }
    }
    return true;
}

}  // namespace spell
