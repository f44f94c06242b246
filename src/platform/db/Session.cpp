#include "platform/db/Session.h"

#include "platform/db/DbError.h"
#include "platform/db/TableSource.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace db {

namespace fs = std::filesystem;

const TSession::Alias *TSession::find(std::string_view name) const
{
    for (const Alias &a : m_aliases) {
        if (sameNameNoCase(a.name, name))
            return &a;
    }
    return nullptr;
}

void TSession::AddAlias(const std::string &name, const std::string &driver, const std::vector<std::string> &params)
{
    DeleteAlias(name);
    m_aliases.push_back({name, driver, params});
}

void TSession::AddStandardAlias(const std::string &name, const std::string &path, const std::string &driver)
{
    AddAlias(name, driver, {"PATH=" + path});
}

void TSession::ModifyAlias(const std::string &name, const std::vector<std::string> &params)
{
    const Alias *a = find(name);
    if (!a)
        throw EDatabaseError("Unknown database alias: " + name);
    const_cast<Alias *>(a)->params = params;
}

void TSession::DeleteAlias(const std::string &name)
{
    std::erase_if(m_aliases, [&](const Alias &a) { return sameNameNoCase(a.name, name); });
}

bool TSession::IsAlias(std::string_view name) const { return find(name) != nullptr; }

void TSession::GetAliasParams(std::string_view name, std::vector<std::string> &params) const
{
    const Alias *a = find(name);
    if (!a)
        throw EDatabaseError("Unknown database alias: " + std::string(name));
    params = a->params;
}

void TSession::GetAliasNames(std::vector<std::string> &names) const
{
    names.clear();
    for (const Alias &a : m_aliases)
        names.push_back(a.name);
}

std::string TSession::DatabaseFolder(std::string_view databaseName) const
{
    if (const Alias *a = find(databaseName)) {
        for (const std::string &p : a->params) {
            if (p.size() >= 5 && sameNameNoCase(std::string_view(p).substr(0, 5), "PATH="))
                return nativeFolder(std::string_view(p).substr(5));
        }
        return {};
    }
    return nativeFolder(databaseName);
}

void TSession::Warn(const std::string &message)
{
    if (!m_warned.insert(message).second)
        return;
    if (m_warningHandler)
        m_warningHandler(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

void TSession::Clear()
{
    m_aliases.clear();
    m_netFileDir.clear();
    m_privateDir.clear();
    m_warned.clear();
}

TSession &Session()
{
    static TSession session;
    return session;
}

std::string nativeFolder(std::string_view folder)
{
    std::string path = text::cp1252ToUtf8(folder);
    for (char &c : path) {
        if (c == '\\')
            c = '/';
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return path;
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    // Walk part by part, taking each existing part in the case it has on disk.
    fs::path done = path.front() == '/' ? fs::path("/") : fs::path();
    bool found = true;
    for (const fs::path &part : fs::path(path).relative_path()) {
        if (found) {
            if (auto real = winfs::ResolveNoCase(done.empty() ? fs::path(".") : done, part.string())) {
                done = done.empty() ? real->filename() : *real;
                continue;
            }
            found = false;
        }
        done /= part;
    }
    return done.string();
}

} // namespace db
