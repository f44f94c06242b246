#include "platform/ini/IniFiles.h"

#include "platform/text/Ascii.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"

namespace ini {
namespace {

namespace sfs = std::filesystem;

sfs::path resolveFileName(const sfs::path& fileName)
{
    if (!fileName.has_filename())
        return fileName;
    return winfs::PathNoCase(fileName.parent_path(), fileName.filename().string());
}

// A file name inside a cp1252 message.
std::string shown(const sfs::path& p)
{
    return text::utf8ToCp1252(p.string());
}

}  // namespace

// --- TCustomIniFile ---

int TCustomIniFile::ReadInteger(std::string_view Section, std::string_view Ident, int Default) const
{
    const std::string s = ReadString(Section, Ident, "");
    return text::parseInt(s).value_or(Default);
}

bool TCustomIniFile::ReadBool(std::string_view Section, std::string_view Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(std::string_view Section, std::string_view Ident,
                                 double Default) const
{
    const std::string s = ReadString(Section, Ident, "");
    return text::parseFloat(s).value_or(Default);
}

void TCustomIniFile::WriteInteger(std::string_view Section, std::string_view Ident, int Value)
{
    WriteString(Section, Ident, std::to_string(Value));
}

void TCustomIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value)
{
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TCustomIniFile::WriteFloat(std::string_view Section, std::string_view Ident, double Value)
{
    WriteString(Section, Ident, text::floatToStr(Value));
}

bool TCustomIniFile::SectionExists(std::string_view Section) const
{
    std::vector<std::string> keys;
    ReadSection(Section, keys);
    return !keys.empty();
}

bool TCustomIniFile::ValueExists(std::string_view Section, std::string_view Ident) const
{
    std::vector<std::string> keys;
    ReadSection(Section, keys);
    for (const std::string& k : keys)
        if (sameName(k, text::trimBlanks(Ident)))
            return true;
    return false;
}

// --- TIniFile ---

TIniFile::TIniFile(const sfs::path& fileName) : TCustomIniFile(fileName) {}

IniDocument TIniFile::load() const
{
    // Resolved at each access: another program may create the file under another case.
    try {
        if (auto bytes = winfs::ReadWholeFile(resolveFileName(m_fileName)))
            return IniDocument(*bytes);
    } catch (const sfs::filesystem_error&) {
        // An unreadable file reads as empty, as the profile functions do.
    }
    return IniDocument();
}

void TIniFile::save(const IniDocument& doc) const
{
    try {
        winfs::WriteFileAtomic(resolveFileName(m_fileName), doc.text());
    } catch (const sfs::filesystem_error& e) {
        throw IniError("Unable to write to " + shown(m_fileName) + ": " + e.code().message());
    }
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                 std::string_view Default) const
{
    return load().value(Section, Ident).value_or(std::string(Default));
}

void TIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value)
{
    IniDocument doc = load();
    doc.setValue(Section, Ident, Value);
    save(doc);
}

void TIniFile::ReadSection(std::string_view Section, std::vector<std::string>& Strings) const
{
    Strings = load().keys(Section);
}

void TIniFile::ReadSections(std::vector<std::string>& Strings) const
{
    Strings = load().sectionNames();
}

void TIniFile::ReadSectionValues(std::string_view Section, std::vector<std::string>& Strings) const
{
    Strings = load().keyValues(Section);
}

void TIniFile::EraseSection(std::string_view Section)
{
    IniDocument doc = load();
    if (doc.removeSection(Section))
        save(doc);
}

void TIniFile::DeleteKey(std::string_view Section, std::string_view Ident)
{
    IniDocument doc = load();
    if (doc.removeKey(Section, Ident))
        save(doc);
}

// --- TMemIniFile ---

TMemIniFile::TMemIniFile(const sfs::path& fileName) : TCustomIniFile(fileName)
{
    try {
        if (auto bytes = winfs::ReadWholeFile(resolveFileName(m_fileName)))
            m_doc.setText(*bytes);
    } catch (const sfs::filesystem_error& e) {
        throw IniError("Unable to read " + shown(m_fileName) + ": " + e.code().message());
    }
}

void TMemIniFile::UpdateFile() const
{
    if (m_fileName.empty())
        throw IniError("The INI text has no file to be saved to");
    try {
        winfs::WriteFileAtomic(resolveFileName(m_fileName), m_doc.text());
    } catch (const sfs::filesystem_error& e) {
        throw IniError("Unable to write to " + shown(m_fileName) + ": " + e.code().message());
    }
}

std::string TMemIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                    std::string_view Default) const
{
    return m_doc.value(Section, Ident).value_or(std::string(Default));
}

void TMemIniFile::WriteString(std::string_view Section, std::string_view Ident,
                              std::string_view Value)
{
    m_doc.setValue(Section, Ident, Value);
}

void TMemIniFile::ReadSection(std::string_view Section, std::vector<std::string>& Strings) const
{
    Strings = m_doc.keys(Section);
}

void TMemIniFile::ReadSections(std::vector<std::string>& Strings) const
{
    Strings = m_doc.sectionNames();
}

void TMemIniFile::ReadSectionValues(std::string_view Section,
                                    std::vector<std::string>& Strings) const
{
    Strings = m_doc.keyValues(Section);
}

void TMemIniFile::EraseSection(std::string_view Section)
{
    m_doc.removeSection(Section);
}

void TMemIniFile::DeleteKey(std::string_view Section, std::string_view Ident)
{
    m_doc.removeKey(Section, Ident);
}

}  // namespace ini
