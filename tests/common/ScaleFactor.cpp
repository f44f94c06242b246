#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace testsupport {

bool rerunAtScaleFactor(const char* factor)
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String(factor))
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", QString::fromLatin1(factor));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test->test_suite_name()) + '.' +
                 QString::fromLatin1(test->name())});
    if (!child.waitForFinished(120000))
        ADD_FAILURE() << "the child at scale " << factor << " did not finish";
    else
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return true;
}

}  // namespace testsupport
