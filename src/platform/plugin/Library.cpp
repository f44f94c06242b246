#include "platform/plugin/Library.h"

#include "platform/plugin/PluginError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <dlfcn.h>
#include <utility>

namespace plugin {
namespace {

using Kind = Error::Kind;

QMutex folderMutex;
QString folderOverride;

QString lastLoaderError()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

}  // namespace

QString programFolder()
{
    {
        QMutexLocker lock(&folderMutex);
        if (!folderOverride.isEmpty())
            return folderOverride;
    }
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

void setProgramFolder(const QString &folder)
{
    QMutexLocker lock(&folderMutex);
    folderOverride = folder;
}

QString nativeFileName(const QString &name)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name == u"."
        || name == u"..")
        throw Error(Kind::BadName, name, {}, {}, QStringLiteral("not a bare library name"));
    QString base = name;
    if (base.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive))
        base.chop(4);
    if (base.isEmpty())
        throw Error(Kind::BadName, name, {}, {}, QStringLiteral("not a bare library name"));
    return QStringLiteral("lib") + base + QStringLiteral(".so");
}

QString findLibrary(const QString &name)
{
    const QString file = nativeFileName(name);
    const QDir folder(programFolder());
    if (QFileInfo(folder.filePath(file)).isFile())
        return folder.filePath(file);
    const QStringList all = folder.entryList(QDir::Files, QDir::Name);
    for (const QString &candidate : all)
        if (candidate.compare(file, Qt::CaseInsensitive) == 0)
            return folder.filePath(candidate);
    return {};
}

Library::Library(const QString &name) : m_name(name)
{
    m_path = findLibrary(name);
    if (m_path.isEmpty())
        throw Error(Kind::NotFound, name, QDir(programFolder()).filePath(nativeFileName(name)), {},
                    QStringLiteral("not found in the program folder"));
    // The path always holds a "/", so the loader takes the file as given and searches nowhere.
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw Error(Kind::CannotLoad, name, m_path, {}, lastLoaderError());
}

Library::~Library()
{
    unload();
}

Library::Library(Library &&other) noexcept
    : m_name(std::move(other.m_name)), m_path(std::move(other.m_path)), m_handle(std::exchange(other.m_handle, nullptr))
{
}

Library &Library::operator=(Library &&other) noexcept
{
    if (this != &other) {
        unload();
        m_name = std::move(other.m_name);
        m_path = std::move(other.m_path);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void *Library::resolve(const char *symbol) const
{
    const QString symbolName = QString::fromLatin1(symbol);
    if (!m_handle)
        throw Error(Kind::NotLoaded, m_name, m_path, symbolName, QStringLiteral("the library is not loaded"));
    dlerror();
    void *address = dlsym(m_handle, symbol);
    if (!address)
        throw Error(Kind::NoSymbol, m_name, m_path, symbolName, QStringLiteral("no such function in the library"));
    return address;
}

void Library::unload()
{
    if (m_handle)
        dlclose(std::exchange(m_handle, nullptr));
}

}  // namespace plugin
