// A progress window for loading a pricing database: a percentage bar, a message in the title
// and an optional detail line. It shows itself when made, stays on top and has no close
// button; the caller frees it when the work is done.
#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

class TWaitForm : public QWidget {
    Q_OBJECT
public:
    explicit TWaitForm(QWidget *Owner = nullptr);

    // Moves the bar to Done of Total in whole percent (100 once Done passes Total), but only
    // when that percent is a multiple of the step or 100, so a long load repaints at most
    // every step.
    void SetProgress(int Done, int Total);
    // The title takes Text; the form widens to fit it and is centred on the screen.
    void SetMessage(const QString &Text);
    // Percent between repaints of the bar; values below 1 count as 1.
    void SetStep(int Percent);
    // A non-empty Text shows the detail line below the bar (widening the form to fit); an
    // empty one hides it and shrinks the form to one line.
    void ShowDetail(const QString &Text);

private:
    void FormCreate();
    void FormShow();
    void setClientSize(int width, int height);
    void layoutPanels();

    int Step = 5;
    bool m_panel2Aligned = false;

    QFrame *Panel1 = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
};
