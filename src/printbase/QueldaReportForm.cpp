#include "printbase/QueldaReportForm.h"

TQueldaReportForm::TQueldaReportForm(QWidget* parent) : QWidget(parent) {}

void TQueldaReportForm::setbReadOnly(bool value)
{
    if (value == m_bReadOnly)
        return;
    setEnabled(!value);
    m_bReadOnly = value;
}

void TQueldaReportForm::DeleteSelection() {}

bool TQueldaReportForm::StoreData()
{
    return false;
}

void TQueldaReportForm::PrepareReport()
{
    throw EAbstractError();
}

void TQueldaReportForm::PrintForm()
{
    throw EAbstractError();
}
