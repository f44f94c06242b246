#include "platform/zip/ZipError.h"

namespace ziparchive {
namespace {

std::string compose(const QString &archive, const QString &entry, const QString &detail)
{
    QString text = archive;
    if (!entry.isEmpty())
        text += QStringLiteral(": entry \"%1\"").arg(entry);
    text += QStringLiteral(": ") + detail;
    return text.toStdString();
}

}  // namespace

Error::Error(Kind kind, const QString &archive, const QString &entry, const QString &detail)
    : std::runtime_error(compose(archive, entry, detail)),
      m_kind(kind),
      m_archive(archive),
      m_entry(entry),
      m_detail(detail)
{
}

}  // namespace ziparchive
