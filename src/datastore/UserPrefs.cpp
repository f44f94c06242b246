#include "datastore/UserPrefs.h"

#include "platform/fs/NoCase.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Ascii.h"
#include "platform/text/NumberText.h"

#include <memory>
#include <optional>

std::string CurrentUserSection;

namespace {

const char kUserPrefsFile[] = "UserP.ini";

std::function<std::filesystem::path()>& folderSource()
{
    static std::function<std::filesystem::path()> source;
    return source;
}

std::unique_ptr<ini::TMemIniFile>& cache()
{
    static std::unique_ptr<ini::TMemIniFile> c;
    return c;
}

// The file as it is named now; nothing without a folder. The source may throw (no alias).
std::optional<std::filesystem::path> userPrefsFile()
{
    if (!folderSource())
        return std::nullopt;
    const std::filesystem::path folder = folderSource()();
    if (folder.empty())
        return std::nullopt;
    return winfs::PathNoCase(folder, kUserPrefsFile);
}

// Blanks and control characters off both ends.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// Applies one change to the file on disk, then to the copy. A failure at either step ends it
// quietly; a failed disk step leaves the copy as it was. The copy is made before the disk
// changes, so a first-time copy does not take the change twice (a delete would then remove a
// second key of the same name).
template <typename Change>
void changeUserPrefs(Change change)
{
    EnsureUserPrefs();
    try {
        const auto file = userPrefsFile();
        if (!file)
            return;
        ini::TIniFile disk(*file);
        change(disk);
        change(*cache());
    } catch (const std::exception&) {
        // Preferences never stop the work; the caller's defaults stand in.
    }
}

}  // namespace

void SetUserPrefsFolderSource(std::function<std::filesystem::path()> source)
{
    folderSource() = std::move(source);
}

void SetUserPrefsFolder(const std::filesystem::path& folder)
{
    SetUserPrefsFolderSource([folder] { return folder; });
}

void EnsureUserPrefs()
{
    if (cache())
        return;
    try {
        if (const auto file = userPrefsFile()) {
            cache() = std::make_unique<ini::TMemIniFile>(*file);
            return;
        }
    } catch (const std::exception&) {
        // An unreadable file or no folder: an empty copy, so every read gives its default.
    }
    cache() = std::make_unique<ini::TMemIniFile>();
}

void FreeUserPrefs()
{
    cache().reset();
}

std::string ReadUserPref(std::string_view Key, std::string_view Default)
{
    EnsureUserPrefs();
    return cache()->ReadString(CurrentUserSection, Key, Default);
}

void ReadUserPref(std::string_view Key, std::string_view Default, std::string& Value)
{
    Value = ReadUserPref(Key, Default);
}

bool ReadUserPrefBool(std::string_view Key, bool Default)
{
    const std::string s = ReadUserPref(Key, Default ? "TRUE" : "FALSE");
    if (text::upperAscii(s) == "TRUE")
        return true;
    if (text::upperAscii(s) == "FALSE")
        return false;
    return Default;
}

int ReadUserPrefInt(std::string_view Key, int Default)
{
    return text::parseInt(ReadUserPref(Key, std::to_string(Default))).value_or(Default);
}

void WriteUserPref(std::string_view Key, std::string_view Value)
{
    const std::string_view key = trimmed(Key);
    const std::string_view value = trimmed(Value);
    changeUserPrefs([&](ini::TCustomIniFile& f) { f.WriteString(CurrentUserSection, key, value); });
}

void WriteUserPrefBool(std::string_view Key, bool Value)
{
    WriteUserPref(Key, Value ? "TRUE" : "FALSE");
}

void DeleteUserPref(std::string_view Key)
{
    changeUserPrefs([&](ini::TCustomIniFile& f) { f.DeleteKey(CurrentUserSection, Key); });
}
