// The base of the forms that edit one stored document and can print it on their own (the
// page-header template form, the diagram form): a read-only switch and four operations the
// descendants fill in. UI thread only.
#pragma once

#include <QWidget>

#include <stdexcept>

// Raised by an operation the base leaves to its descendants.
class EAbstractError : public std::logic_error {
public:
    EAbstractError() : std::logic_error("Abstract Error") {}
};

class TQueldaReportForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool bReadOnly READ bReadOnly WRITE setbReadOnly)

public:
    explicit TQueldaReportForm(QWidget* parent = nullptr);

    bool bReadOnly() const { return m_bReadOnly; }
    // A change disables the whole form while read-only and enables it again after; writing
    // the value it already has leaves Enabled alone.
    void setbReadOnly(bool value);

    // The base does nothing / returns false.
    virtual void DeleteSelection();
    virtual bool StoreData();
    // The base throws EAbstractError.
    virtual void PrepareReport();
    virtual void PrintForm();

private:
    bool m_bReadOnly = false;
};
