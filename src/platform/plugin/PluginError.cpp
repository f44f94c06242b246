#include "platform/plugin/PluginError.h"

namespace plugin {
namespace {

std::string compose(const QString &library, const QString &file, const QString &symbol, const QString &detail)
{
    QString text = QStringLiteral("Library \"%1\"").arg(library);
    if (!file.isEmpty())
        text += QStringLiteral(" (%1)").arg(file);
    if (!symbol.isEmpty())
        text += QStringLiteral(", function \"%1\"").arg(symbol);
    return (text + QStringLiteral(": ") + detail).toStdString();
}

}  // namespace

Error::Error(Kind kind, const QString &library, const QString &file, const QString &symbol, const QString &detail)
    : std::runtime_error(compose(library, file, symbol, detail)),
      m_kind(kind),
      m_library(library),
      m_file(file),
      m_symbol(symbol),
      m_detail(detail)
{
}

}  // namespace plugin
