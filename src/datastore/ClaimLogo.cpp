#include "datastore/ClaimLogo.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/Dialogs.h"

#include <QFile>

void LoadClaimLogo()
{
    const auto file = winfs::ResolveNoCase(db::nativeFolder(DatabaseFolderPath), "CL.dat");
    if (!file)
        return;
    try {
        QFile in(QString::fromStdString(file->string()));
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read");
        const QByteArray bytes = in.readAll();
        // The file is a bitmap; anything else fails as a bitmap load would.
        if (image::detectFormat(bytes) != image::Format::Bmp)
            throw std::runtime_error("not a bitmap");
        QImage logo = image::load(bytes);
        if (!ClaimLogo)
            ClaimLogo = std::make_unique<QImage>();
        *ClaimLogo = std::move(logo);
    } catch (const std::exception &) {
        ui::messageBox("Could not load Company Logo", GetProductShortName(), ui::Icon::None, ui::Buttons::Ok);
    }
}

bool IsWin9x()
{
    return false;
}
