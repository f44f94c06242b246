// The database session of the program: named aliases, each a list of "NAME=value" parameters
// of which "PATH=" gives the folder of its tables, and the network control directory. Aliases
// live for the run only (there is no configuration file to keep them in). A dataset's
// DatabaseName is an alias name or, failing that, a folder.
//
// Folders may be given the Windows way ("C:" is not understood, but "\" separates parts and
// letters may be of any case): DatabaseFolder finds the existing folder whatever the case.
// UI thread only.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class TSession {
public:
    // Adds or replaces an alias. `params` are "NAME=value" lines ("PATH=/data/claims").
    void AddAlias(const std::string &name, const std::string &driver, const std::vector<std::string> &params);
    // An alias of the standard driver with one "PATH=" parameter.
    void AddStandardAlias(const std::string &name, const std::string &path, const std::string &driver = "PARADOX");
    // Replaces the parameters of an existing alias. Throws EDatabaseError for an unknown one.
    void ModifyAlias(const std::string &name, const std::vector<std::string> &params);
    void DeleteAlias(const std::string &name);
    // Names compare without regard to case.
    bool IsAlias(std::string_view name) const;
    // The alias's parameter lines. Throws EDatabaseError for an unknown alias.
    void GetAliasParams(std::string_view name, std::vector<std::string> &params) const;
    void GetAliasNames(std::vector<std::string> &names) const;

    // The network control directory shared by every user of the tables; informative here
    // (record locks live beside each table, see TTable).
    const std::string &NetFileDir() const { return m_netFileDir; }
    void SetNetFileDir(const std::string &dir) { m_netFileDir = dir; }
    const std::string &PrivateDir() const { return m_privateDir; }
    void SetPrivateDir(const std::string &dir) { m_privateDir = dir; }

    // The folder of a database name: the "PATH=" of the alias of that name, else the name
    // itself taken as a folder; resolved on disk without regard to case (see nativeFolder).
    std::string DatabaseFolder(std::string_view databaseName) const;

    // Problems a dataset reads past (a companion file of a table it cannot understand): each
    // distinct message goes to the handler once per run; without a handler, to stderr.
    using WarningHandler = std::function<void(const std::string &message)>;
    void SetWarningHandler(WarningHandler handler) { m_warningHandler = std::move(handler); }
    void Warn(const std::string &message);

    // Drops every alias and directory setting (tests, program end).
    void Clear();

private:
    struct Alias {
        std::string name;
        std::string driver;
        std::vector<std::string> params;
    };
    const Alias *find(std::string_view name) const;

    std::vector<Alias> m_aliases;
    std::string m_netFileDir;
    std::string m_privateDir;
    WarningHandler m_warningHandler;
    std::set<std::string> m_warned;
};

// The program's session.
TSession &Session();

// A folder given the Windows way as a native path: "\" becomes "/", and each part that does
// not exist as written is looked up without regard to case. Parts that exist in no case are
// kept as written. A trailing separator is dropped.
std::string nativeFolder(std::string_view folder);

} // namespace db
