// The small modeless "please wait" window shown during long steps. In panel mode it shows a
// bar that sweeps back and forth, driven by a TAnimationThread that lives exactly as long as
// the form: the form starts it once shown and stops and joins it when destroyed.
//
// This platform has no shell animations: the animation mode shows the same moving bar, in the
// same place, without the panel mode's message line.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class TAnimationThread;

class TForm_WaitAnim : public QWidget {
    Q_OBJECT
public:
    // Time between frames of the bar; the default is the program's, tests pass a short one.
    static constexpr int kBarDelayMs = 500;

    explicit TForm_WaitAnim(QWidget *Owner = nullptr, int BarDelayMs = kBarDelayMs);
    ~TForm_WaitAnim() override;   // FormDestroy: stops the bar thread and waits for it

    bool PanelMode = false;
    // The running bar thread, once the form has been shown; owned by the form.
    std::unique_ptr<TAnimationThread> BarThread;

    // Starts the bar over Panel1. Does nothing once a bar thread runs, so showing the form
    // again cannot leave a second thread that nobody stops.
    void StartBarAnimation();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    friend TForm_WaitAnim *ShowWaitAnimation(const QString &Caption, int CommonAvi, int BarDelayMs);
    friend TForm_WaitAnim *ShowWaitPanel(const QString &Caption, const QString &Message,
                                         int BarDelayMs);

    const int m_barDelayMs;
    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *Animate1 = nullptr;
    QFrame *Panel1 = nullptr;
};

// Shows the animation form with the given caption near the top of the screen. CommonAvi names
// the shell animation the caller wanted; every value shows the moving bar. Returns null when
// the form cannot be made. The caller ends it with CloseWaitAnimation.
TForm_WaitAnim *ShowWaitAnimation(const QString &Caption, int CommonAvi,
                                  int BarDelayMs = TForm_WaitAnim::kBarDelayMs);

// Shows the panel-mode form, on top of other windows without taking the focus, and lets it
// paint at once. Message is accepted and not shown: the form keeps its own text.
TForm_WaitAnim *ShowWaitPanel(const QString &Caption, const QString &Message,
                              int BarDelayMs = TForm_WaitAnim::kBarDelayMs);

// Hides and frees the form; the bar thread has ended when this returns. Null is ignored.
void CloseWaitAnimation(TForm_WaitAnim *Form);
