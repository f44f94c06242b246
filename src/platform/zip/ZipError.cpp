#include "platform/zip/ZipError.h"

#include <zip.h>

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

void throwCannotOpen(const QString &archive, int zipErrorCode)
{
    zip_error_t e;
    zip_error_init_with_code(&e, zipErrorCode);
    const QString why = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    throw Error(Error::Kind::CannotOpen, archive, {}, why);
}

}  // namespace ziparchive
