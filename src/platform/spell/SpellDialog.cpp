#include "platform/spell/SpellDialog.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <stdexcept>

namespace spell {

namespace {

class TEditTarget : public TSpellTarget {
public:
    explicit TEditTarget(QPlainTextEdit *Edit) : m_edit(Edit) {}
    QString text() const override { return m_edit->toPlainText(); }
    void replace(int Start, int Length, const QString &With) override
    {
        QTextCursor c = cursor(Start, Length);
        c.insertText(With);
        m_edit->setTextCursor(c);
    }
    void select(int Start, int Length) override
    {
        m_edit->setTextCursor(cursor(Start, Length));
        m_edit->ensureCursorVisible();
    }

private:
    QTextCursor cursor(int Start, int Length) const
    {
        QTextCursor c(m_edit->document());
        c.setPosition(Start);
        c.setPosition(Start + Length, QTextCursor::KeepAnchor);
        return c;
    }
    QPlainTextEdit *m_edit;
};

}  // namespace

TSpellDialog::TSpellDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Spell Check"));
    NotFound = new QLabel(this);
    ChangeTo = new QLineEdit(this);
    Suggestions = new QListWidget(this);
    IgnoreBtn = new QPushButton(QStringLiteral("&Ignore"), this);
    IgnoreAllBtn = new QPushButton(QStringLiteral("I&gnore All"), this);
    ChangeBtn = new QPushButton(QStringLiteral("&Change"), this);
    ChangeAllBtn = new QPushButton(QStringLiteral("Change A&ll"), this);
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    ChangeBtn->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Not in Dictionary:"), this), 0, 0);
    grid->addWidget(NotFound, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Change To:"), this), 1, 0);
    grid->addWidget(ChangeTo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Suggestions:"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(Suggestions, 2, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {IgnoreBtn, IgnoreAllBtn, ChangeBtn, ChangeAllBtn, AddBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    connect(Suggestions, &QListWidget::currentTextChanged, ChangeTo, &QLineEdit::setText);
    auto decide = [this](TSpellDecision::Kind Kind) {
        m_decision = {Kind, ChangeTo->text()};
        Kind == TSpellDecision::Stop ? reject() : accept();
    };
    connect(IgnoreBtn, &QPushButton::clicked, this, ui::guard([decide] { decide(TSpellDecision::Ignore); }));
    connect(IgnoreAllBtn, &QPushButton::clicked, this, ui::guard([decide] { decide(TSpellDecision::IgnoreAll); }));
    connect(ChangeBtn, &QPushButton::clicked, this, ui::guard([decide] { decide(TSpellDecision::Change); }));
    connect(ChangeAllBtn, &QPushButton::clicked, this, ui::guard([decide] { decide(TSpellDecision::ChangeAll); }));
    connect(AddBtn, &QPushButton::clicked, this, ui::guard([decide] { decide(TSpellDecision::Add); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::guard([decide] { decide(TSpellDecision::Stop); }));
}

TSpellDecision TSpellDialog::Ask(const QString &Word, const QStringList &List)
{
    NotFound->setText(Word);
    Suggestions->clear();
    Suggestions->addItems(List);
    ChangeTo->setText(List.isEmpty() ? Word : List.first());
    if (!List.isEmpty())
        Suggestions->setCurrentRow(0);
    m_decision = {TSpellDecision::Stop, {}};
    exec();
    return m_decision;
}

bool TSpellDialog::Check(QPlainTextEdit *Edit)
{
    try {
        TSpellChecker checker(DictionaryFolder, Dictionary, UserDictionary);
        TEditTarget target(Edit);
        const bool finished = RunSpellCheck(
            checker, target, [this](const QString &w, const QStringList &s) { return Ask(w, s); },
            [](const QString &w) { return ui::confirm("Add \"" + text::fromQString(w) + "\" to the dictionary?"); });
        if (finished)
            ui::showInformation("The spelling check is complete.", "Spell Check");
        return finished;
    } catch (const std::runtime_error &e) {
        ui::showError(e.what(), "Spell Check");
        return false;
    }
}

}  // namespace spell
