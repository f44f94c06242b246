// The report preview: shows the pages of a finished job one at a time with zoom (a percentage,
// the whole page or the page width), and prints or saves them (".QJN" report file or PDF).
// It only views a Document; it never changes it. A saved ".QJN" opens here through
// loadReportFile().
#pragma once

#include "platform/report/PageModel.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;
class QSpinBox;
class QComboBox;
class QToolButton;

namespace report {

class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { Percent, WholePage, PageWidth };

    explicit PreviewWidget(QWidget *parent = nullptr);

    void setDocument(Document doc);
    const Document &document() const { return m_doc; }

    int pageCount() const { return int(m_doc.pages.size()); }
    int currentPage() const { return m_page; }   // 1-based; 0 without pages
    void setCurrentPage(int page);
    void setZoomPercent(double percent);
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_zoomMode; }
    // The dots per inch the current page is shown at.
    double displayDpi() const;

    // The page as shown: at the screen's device pixel ratio, and marked with it.
    QImage pageImage() const;

    // Sizes a window that holds a preview to `wanted`, or less so that it fits the available
    // area of its screen with its frame, and centres it there.
    static void fitWindow(QWidget &window, QSize wanted);

    // Through the platform dialogs; failures are shown to the user.
    void printWithDialog();
    void saveWithDialog();

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void showZoom();   // the zoom box says the zoom in effect

    Document m_doc;
    int m_page = 0;
    double m_zoomPercent = 100;
    ZoomMode m_zoomMode = ZoomMode::Percent;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_view = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
};

}  // namespace report
