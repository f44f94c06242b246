/*
 * Fills in the demo claim's contractor name and the matching contact's letterhead fields, marks
 * the building estimate's drywall removal lines as scope 1, and paints a small logo bitmap into
 * the claims database folder. The two functions share no state, and the logo depends only on the
 * folder passed in.
 */
#include "DemoContractorLetterhead.h"
#include "FixtureRows.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QString>

namespace fixture {

void addContractorLetterheadDemo(ClaimDescription &c)
{
    setField(c.claim, "Contractor", text("Capitol Restoration Co."));
    // This block runs only when a contact with the Contractor role exists; the claim-level
    // Contractor name above is set either way.
    if (Record *contractor = contactWithRole(c, "Contractor")) {
        setFieldIfAbsent(*contractor, "Address 2", blob("2250 Dirksen Parkway"));
        setFieldIfAbsent(*contractor, "City 2", text("Springfield"));
        setFieldIfAbsent(*contractor, "State 2", text("IL"));
        setFieldIfAbsent(*contractor, "Zip 2", text("62703"));
        setFieldIfAbsent(*contractor, "Phone 1", text("217-555-0172"));
        setField(*contractor, "Ext 1", text("20"));
        setField(*contractor, "Phone 3", text("217-555-0173"));
        setField(*contractor, "EMail", text("estimates@capitolrestoration.example"));
        setField(*contractor, "FTID", text("37-1184520"));
        setFieldIfAbsent(*contractor, "License", text("IL-RC-104233"));
    }
    // The drywall comes out before it is replaced: removal work. Its amounts stay as they are.
    if (EstimateDescription *building = estimateOfType(c, 2))
        for (AreaDescription &a : building->areas)
            for (Record &item : a.lineItems)
                if (fieldText(item, "name") == "Remove drywall")
                    setField(item, "Scope", integer(1));
}

void writeClaimLogo(const std::filesystem::path &databaseFolder)
{
    QImage logo(300, 150, QImage::Format_RGB32);
    // QImage leaves new pixel data uninitialised, so this white fill becomes the background
    // wherever the shapes do not cover.
    logo.fill(QColor(255, 255, 255));
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 70, 120));
    // This leaves an 8 px margin on every side: 8 + 284 = 292 of 300 wide, and 8 + 134 = 142 of
    // 150 high.
    p.drawRoundedRect(8, 8, 284, 134, 18, 18);
    // A house outline: shapes only, so the tool needs no fonts.
    p.setBrush(QColor(255, 255, 255));
    // Roof, body and door share the centre line x = 150: (64 + 236) / 2, (88 + 212) / 2 and 136 +
    // 14. The door ends at y = 128, the body's bottom.
    p.drawPolygon(QPolygon({QPoint(150, 24), QPoint(236, 78), QPoint(64, 78)}));
    p.drawRect(88, 78, 124, 50);
    p.setBrush(QColor(24, 70, 120));
    p.drawRect(136, 96, 28, 32);
    p.end();
    // The .dat suffix tells Qt no format, so BMP is named explicitly; the painter is ended first
    // so the image is complete when saved.
    logo.save(QString::fromStdString((databaseFolder / "CL.dat").string()), "BMP");
}

}  // namespace fixture
