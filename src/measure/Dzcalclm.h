// The length calculator window: a keypad, a two-part display with the editing cursor between
// the parts, the File, Edit (clipboard) and Units menus, and OK, Cancel and Help. The
// arithmetic and the key rules live in TCalcLMState; this form shows it and passes keys on,
// and shows the conversion errors the memory keys and the unit menu can meet.
#pragma once

#include "measure/CalcLMState.h"

#include <QDialog>

#include <map>
#include <string>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;

namespace measure {

class TRozuvCalcLM : public QDialog {
    Q_OBJECT
public:
    explicit TRozuvCalcLM(QWidget *parent = nullptr);

    std::string GetDisplayText() const { return m_state.DisplayText(); }
    // Ignored unless the text is a length.
    void SetDisplayText(const std::string &Text);
    // Shows the calculator modally; on OK the display is the result written afresh (English
    // or metric by the mode) and true is returned.
    bool Execute();

    // The keypad key, for callers that press it as the user would.
    QToolButton *KeyButton(TCalcLMState::Key K) const { return m_keys.at(K); }
    const TCalcLMState &State() const { return m_state; }

    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QAction *English1 = nullptr;
    QAction *Metric1 = nullptr;
    QAction *Copy1 = nullptr;
    QAction *Paste1 = nullptr;
    QLabel *DisplayLeft = nullptr;
    QLabel *DisplayRight = nullptr;

private:
    void keyClick(TCalcLMState::Key K);
    void unitsClick(bool Metric);
    void Copy1Click();
    void Paste1Click();
    void HelpBtnClick();
    void refresh();

    TCalcLMState m_state;
    std::map<TCalcLMState::Key, QToolButton *> m_keys;
};

}  // namespace measure
