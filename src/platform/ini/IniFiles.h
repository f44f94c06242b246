// INI files with Windows profile semantics, in the shape the application code talks to them:
// a file-backed kind (TIniFile) where every write reaches the file at once and every read sees
// the file, and an in-memory kind (TMemIniFile) that loads from and saves to text or a file.
// Text is cp1252 bytes throughout; see IniDocument.h for the reading rules.
//
// Reads never fail: a missing or unreadable file reads as empty, an absent key gives the
// default. Writes to a file that cannot be written throw IniError; the caller decides whether
// to show it or swallow it. Not thread-safe.
#pragma once

#include "platform/ini/IniDocument.h"
#include "platform/ini/IniError.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;

    virtual std::string ReadString(std::string_view Section, std::string_view Ident,
                                   std::string_view Default) const = 0;
    // The value's integer (leading blanks, a sign and "$"/"0x" hex allowed); Default when the
    // key is absent or the text is not a whole integer.
    int ReadInteger(std::string_view Section, std::string_view Ident, int Default) const;
    // ReadInteger != 0.
    bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;
    // Default when absent, empty or not a number.
    double ReadFloat(std::string_view Section, std::string_view Ident, double Default) const;

    virtual void WriteString(std::string_view Section, std::string_view Ident,
                             std::string_view Value) = 0;
    void WriteInteger(std::string_view Section, std::string_view Ident, int Value);
    // "1" or "0".
    void WriteBool(std::string_view Section, std::string_view Ident, bool Value);
    // General 15-digit text ("0.1", "1E20").
    void WriteFloat(std::string_view Section, std::string_view Ident, double Value);

    // Replaces `Strings` with the section's keys / all section names / "key=value" lines.
    virtual void ReadSection(std::string_view Section, std::vector<std::string>& Strings) const = 0;
    virtual void ReadSections(std::vector<std::string>& Strings) const = 0;
    virtual void ReadSectionValues(std::string_view Section,
                                   std::vector<std::string>& Strings) const = 0;

    virtual void EraseSection(std::string_view Section) = 0;
    virtual void DeleteKey(std::string_view Section, std::string_view Ident) = 0;

    // True when the section has at least one key.
    bool SectionExists(std::string_view Section) const;
    bool ValueExists(std::string_view Section, std::string_view Ident) const;

    const std::filesystem::path& FileName() const { return m_fileName; }

protected:
    TCustomIniFile() = default;
    explicit TCustomIniFile(std::filesystem::path fileName) : m_fileName(std::move(fileName)) {}

    std::filesystem::path m_fileName;
};

// Every call reads the file; every write and delete rewrites it (a new file beside it, renamed
// over it, so a crash leaves the old or the new content). The file name's last part is matched
// without regard to case in its folder; a new file takes the name as given.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const std::filesystem::path& fileName);

    std::string ReadString(std::string_view Section, std::string_view Ident,
                           std::string_view Default) const override;
    void WriteString(std::string_view Section, std::string_view Ident,
                     std::string_view Value) override;
    void ReadSection(std::string_view Section, std::vector<std::string>& Strings) const override;
    void ReadSections(std::vector<std::string>& Strings) const override;
    void ReadSectionValues(std::string_view Section,
                           std::vector<std::string>& Strings) const override;
    void EraseSection(std::string_view Section) override;
    void DeleteKey(std::string_view Section, std::string_view Ident) override;

private:
    IniDocument load() const;
    void save(const IniDocument& doc) const;
};

// The whole file in memory. Nothing reaches a file until UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
    TMemIniFile() = default;
    // Loads the file (matched without regard to case); a missing file gives an empty image.
    // Throws IniError when the file exists but cannot be read.
    explicit TMemIniFile(const std::filesystem::path& fileName);

    void SetText(std::string_view Text) { m_doc.setText(Text); }
    // The image as INI text with CR LF line ends.
    std::string GetText() const { return m_doc.text(); }
    void Clear() { m_doc.clear(); }
    // Writes the image to FileName. Throws IniError when there is no file name or it cannot be
    // written; the file on disk is then unchanged.
    void UpdateFile() const;

    std::string ReadString(std::string_view Section, std::string_view Ident,
                           std::string_view Default) const override;
    void WriteString(std::string_view Section, std::string_view Ident,
                     std::string_view Value) override;
    void ReadSection(std::string_view Section, std::vector<std::string>& Strings) const override;
    void ReadSections(std::vector<std::string>& Strings) const override;
    void ReadSectionValues(std::string_view Section,
                           std::vector<std::string>& Strings) const override;
    void EraseSection(std::string_view Section) override;
    void DeleteKey(std::string_view Section, std::string_view Ident) override;

private:
    IniDocument m_doc;
};

}  // namespace ini
