// User preferences: single values of "UserP.ini" in the claims database folder, in the section
// of the current user, read as text, Boolean ("TRUE"/"FALSE") or integer. Texts are cp1252.
//
// Reads come from an in-memory copy of the file made at the first use in a run and never
// reloaded, so a value written by another program meanwhile is not seen. Writes and deletes go
// to the file on disk first (in the folder as it is at that moment), then to the copy. Nothing
// here reports a failure: reads give the caller's default, failed writes change nothing.
// UI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The section of the current user, read at each call ("MANAGER" once the claim is mounted).
extern std::string CurrentUserSection;

// Where "UserP.ini" lives: the claims database folder. The source is asked at each disk write
// and when the copy is made; an empty folder means no file (reads give defaults, writes do
// nothing). Set by the mounting; tests set a fixed folder.
void SetUserPrefsFolderSource(std::function<std::filesystem::path()> source);
void SetUserPrefsFolder(const std::filesystem::path& folder);

// Makes the in-memory copy when there is none yet (a missing or unreadable file: empty).
void EnsureUserPrefs();
// Drops the copy, as at program end; the next use makes a new one.
void FreeUserPrefs();

// The value of Key; Default when absent. An empty value is a value.
std::string ReadUserPref(std::string_view Key, std::string_view Default);
void ReadUserPref(std::string_view Key, std::string_view Default, std::string& Value);
// True for "TRUE", false for "FALSE" (any case); Default for anything else.
bool ReadUserPrefBool(std::string_view Key, bool Default);
// The whole text as an integer (leading blanks, a sign, "$"/"0x" hex); Default otherwise.
int ReadUserPrefInt(std::string_view Key, int Default);

// Key and Value lose leading and trailing blanks and control characters.
void WriteUserPref(std::string_view Key, std::string_view Value);
void WriteUserPrefBool(std::string_view Key, bool Value);
void DeleteUserPref(std::string_view Key);
