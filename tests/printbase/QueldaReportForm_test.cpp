/*
 * Tests TQueldaReportForm: the bReadOnly property drives the form's enabled state, and the base
 * operations either do nothing, return false or throw EAbstractError.
 */
#include "printbase/QueldaReportForm.h"

#include <gtest/gtest.h>

TEST(QueldaReportForm, ReadOnlySwitchesTheWholeForm)
{
    TQueldaReportForm form;
    EXPECT_FALSE(form.bReadOnly());
    form.setbReadOnly(true);
    EXPECT_TRUE(form.bReadOnly());
    EXPECT_FALSE(form.isEnabled());
    form.setbReadOnly(false);
    EXPECT_TRUE(form.isEnabled());

    // Writing the value it has leaves an Enabled changed elsewhere alone.
    form.setEnabled(false);
    // Enabled was switched off directly, so writing an unchanged bReadOnly must not enable the
    // form again.
    form.setbReadOnly(false);
    EXPECT_FALSE(form.isEnabled());
    // Setting the property by name must report success and reach the same value as the setter.
    EXPECT_TRUE(form.setProperty("bReadOnly", true));
    EXPECT_TRUE(form.bReadOnly());
}

TEST(QueldaReportForm, BaseOperations)
{
    TQueldaReportForm form;
    EXPECT_NO_THROW(form.DeleteSelection());
    EXPECT_FALSE(form.StoreData());
    EXPECT_THROW(form.PrepareReport(), EAbstractError);
    EXPECT_THROW(form.PrintForm(), EAbstractError);
}
