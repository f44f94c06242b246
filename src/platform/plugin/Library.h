// Outside libraries, loaded on demand and only from the program folder: never from the
// working folder or the loader's search path, so a library dropped beside a claim archive or
// into a shared folder is never run. (The library's own dependencies are found the usual way;
// a library that brings its own should use an $ORIGIN run path.)
//
// The program names each library by its Windows file name ("EDS_Encrypt.dll"). Here that
// becomes "lib" + the name without ".dll" + ".so" ("libEDS_Encrypt.so"), which is what
// add_library(EDS_Encrypt SHARED ...) builds. The file is matched in the program folder
// without regard to case, since the program spells one library two ways ("Wirelink.dll",
// "wirelink.dll"); an exact match wins.
//
// Every failure throws plugin::Error naming the library, the file and the entry point, ready
// to be shown to the user.
#pragma once

#include <QString>

namespace plugin {

// The folder of the running program (of /proc/self/exe), or the folder set below.
QString programFolder();
// Makes programFolder() return `folder`; an empty string goes back to the real one. For tests.
void setProgramFolder(const QString &folder);

// "EDS_Encrypt.dll" -> "libEDS_Encrypt.so". Throws Error (BadName) unless `name` is a bare
// file name.
QString nativeFileName(const QString &name);

// Full path of the library's file in the program folder, or an empty string when there is
// none. Throws Error (BadName) like nativeFileName.
QString findLibrary(const QString &name);

// One loaded library. Unloaded by unload() or the destructor; move-only.
class Library {
public:
    // Loads `name` (a Windows library name) from the program folder, resolving every symbol
    // now. Throws Error: BadName, NotFound or CannotLoad.
    explicit Library(const QString &name);
    ~Library();
    Library(Library &&other) noexcept;
    Library &operator=(Library &&other) noexcept;
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // Address of an exported function. Throws Error (NoSymbol, or NotLoaded after unload()).
    void *resolve(const char *symbol) const;
    template <typename Function>
    Function function(const char *symbol) const
    {
        return reinterpret_cast<Function>(resolve(symbol));
    }

    // Releases the library; its functions must not be called afterwards. Safe to repeat.
    void unload();
    bool isLoaded() const { return m_handle != nullptr; }
    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }

private:
    QString m_name;
    QString m_path;
    void *m_handle = nullptr;
};

}  // namespace plugin
