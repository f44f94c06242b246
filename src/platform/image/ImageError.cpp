#include "platform/image/ImageError.h"

namespace image {
namespace {

std::string compose(const QString &source, int page, const QString &detail)
{
    QString text;
    if (!source.isEmpty())
        text = source + QStringLiteral(": ");
    if (page > 0)   // page 1 of a one-page picture says nothing useful
        text += QStringLiteral("page %1: ").arg(page + 1);
    return (text + detail).toStdString();
}

}  // namespace

Error::Error(Kind kind, const QString &source, int page, const QString &detail)
    : std::runtime_error(compose(source, page, detail)),
      m_kind(kind),
      m_source(source),
      m_page(page),
      m_detail(detail)
{
}

}  // namespace image
