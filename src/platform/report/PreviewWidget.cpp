#include "platform/report/PreviewWidget.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportStream.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace report {
namespace {
constexpr double kScreenDpi = 96;
}

PreviewWidget::PreviewWidget(QWidget *parent) : QWidget(parent)
{
    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, ui::guard(slot));
        bar->addWidget(b);
        return b;
    };
    button(tr("First"), [this] { setCurrentPage(1); });
    button(tr("Prior"), [this] { setCurrentPage(m_page - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    m_pageCountLabel = new QLabel(this);
    bar->addWidget(m_pageCountLabel);
    button(tr("Next"), [this] { setCurrentPage(m_page + 1); });
    button(tr("Last"), [this] { setCurrentPage(pageCount()); });
    button(tr("Zoom In"), [this] { setZoomPercent(displayDpi() / kScreenDpi * 100 * 1.25); });
    button(tr("Zoom Out"), [this] { setZoomPercent(displayDpi() / kScreenDpi * 100 / 1.25); });
    m_zoomBox = new QComboBox(this);
    m_zoomBox->addItems({tr("Whole Page"), tr("Page Width"), "50%", "75%", "100%", "150%", "200%"});
    m_zoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_zoomBox->setCurrentIndex(4);
    bar->addWidget(m_zoomBox);
    button(tr("Print"), [this] { printWithDialog(); });
    button(tr("Save"), [this] { saveWithDialog(); });
    bar->addStretch();

    m_view = new QLabel;
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_pageBox, &QSpinBox::valueChanged, this, ui::guard([this](int v) { setCurrentPage(v); }));
    connect(m_zoomBox, &QComboBox::activated, this, ui::guard([this](int index) {
        if (index == 0)
            setZoomMode(ZoomMode::WholePage);
        else if (index == 1)
            setZoomMode(ZoomMode::PageWidth);
        else
            setZoomPercent(m_zoomBox->itemText(index).chopped(1).toDouble());
    }));
    setDocument({});
}

void PreviewWidget::setDocument(Document doc)
{
    m_doc = std::move(doc);
    m_page = m_doc.pages.empty() ? 0 : 1;
    m_pageBox->setMaximum(std::max(1, pageCount()));
    m_pageCountLabel->setText(tr("of %1").arg(pageCount()));
    render();
}

void PreviewWidget::setCurrentPage(int page)
{
    if (m_doc.pages.empty())
        return;
    page = std::clamp(page, 1, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    render();
    emit pageChanged(m_page);
}

void PreviewWidget::setZoomPercent(double percent)
{
    m_zoomPercent = std::clamp(percent, 10.0, 800.0);
    m_zoomMode = ZoomMode::Percent;
    render();
}

void PreviewWidget::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    render();
}

double PreviewWidget::displayDpi() const
{
    if (m_doc.pages.empty() || m_zoomMode == ZoomMode::Percent)
        return kScreenDpi * m_zoomPercent / 100;
    const Page &page = m_doc.pages[std::size_t(std::max(0, m_page - 1))];
    const QSize room = m_scroll->viewport()->size() - QSize(16, 16);
    const double byWidth = room.width() / page.widthIn;
    if (m_zoomMode == ZoomMode::PageWidth)
        return std::max(10.0, byWidth);
    return std::max(10.0, std::min(byWidth, room.height() / page.heightIn));
}

void PreviewWidget::render()
{
    {
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(std::max(1, m_page));
    }
    if (m_doc.pages.empty()) {
        m_view->setPixmap({});
        m_view->setText(tr("No pages"));
        return;
    }
    // Drawn at the screen's own pixels, not stretched up to them: sharp at any scale.
    const double ratio = devicePixelRatioF();
    QImage image = renderPageImage(m_doc.pages[std::size_t(m_page - 1)], displayDpi() * ratio);
    image.setDevicePixelRatio(ratio);
    m_view->setPixmap(QPixmap::fromImage(image));
    showZoom();
}

void PreviewWidget::showZoom()
{
    // The fixed choices, then one more for a zoom reached by Zoom In or Zoom Out.
    constexpr int kFixed = 7;
    int index = m_zoomMode == ZoomMode::WholePage ? 0 : 1;
    if (m_zoomMode == ZoomMode::Percent) {
        const QString text = QString::number(std::lround(m_zoomPercent)) + '%';
        index = m_zoomBox->findText(text);
        if (index < 0 || index >= kFixed) {
            if (m_zoomBox->count() == kFixed)
                m_zoomBox->addItem(text);
            else
                m_zoomBox->setItemText(kFixed, text);
            index = kFixed;
        }
    }
    if (index < kFixed && m_zoomBox->count() > kFixed)
        m_zoomBox->removeItem(kFixed);
    m_zoomBox->setCurrentIndex(index);
}

QImage PreviewWidget::pageImage() const
{
    return m_view->pixmap().toImage();
}

void PreviewWidget::fitWindow(QWidget &window, QSize wanted)
{
    QScreen *screen = window.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The title bar and borders come on top of the size asked for.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize decoration = frame.isEmpty() ? QSize(16, 48) : frame;
    window.resize(wanted.boundedTo(room.size() - decoration));
    QRect placed(QPoint(), window.size() + decoration);
    placed.moveCenter(room.center());
    window.move(placed.topLeft());
}

void PreviewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Percent)
        ui::guarded([this] { render(); });
}

void PreviewWidget::printWithDialog()
{
    if (m_doc.pages.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        PrintOptions options;
        options.copies = printer.copyCount();
        options.collate = printer.collateCopies();
        options.duplex = printer.duplex() != QPrinter::DuplexNone;
        options.title = windowTitle();
        printDocument(m_doc, printer, options);
    } catch (const ReportError &e) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(e.what()));
    }
}

void PreviewWidget::saveWithDialog()
{
    QString filter;
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Report"), {},
                                                      tr("Report File (*.QJN);;PDF File (*.PDF)"), &filter);
    if (path.isEmpty())
        return;
    try {
        if (filter.contains("PDF") || path.endsWith(".pdf", Qt::CaseInsensitive))
            savePdf(path, m_doc, windowTitle());
        else
            saveReportFile(path, m_doc);
    } catch (const ReportError &e) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(e.what()));
    }
}

}  // namespace report
