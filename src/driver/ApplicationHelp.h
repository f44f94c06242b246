// The program's help: one help file, chosen once a claim is mounted, opened with the desktop's
// default viewer when F1 is pressed in any window of the program. UI thread only.
#pragma once

#include <QUrl>

#include <filesystem>
#include <functional>
#include <string>

class QCoreApplication;

// "help/printer.hlp" of the claims database folder when that file exists, otherwise
// "help/printer.chm" whether or not it exists. Names are found without regard to case.
std::filesystem::path HelpFileOf(const std::string& DatabaseFolder);

// The help file F1 opens; empty until one is set.
void SetApplicationHelpFile(const std::filesystem::path& File);
const std::filesystem::path& ApplicationHelpFile();

// Opens the help file with the desktop's viewer. False, with nothing shown, when no file is
// set, the file is not there or no viewer takes it.
bool ShowApplicationHelp();

// What opens the file (the desktop's default viewer unless a test sets another; empty: back
// to the default).
void SetHelpViewer(std::function<bool(const QUrl&)> Viewer);

// F1 in any window of App, modal ones included, shows the help. Installing twice is harmless.
void InstallHelpKey(QCoreApplication& App);
