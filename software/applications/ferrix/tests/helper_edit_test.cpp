#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QtCore/QStringList>

#include "archive/archive_exception.h"
#include "korvel_widgets/commands/archive_command.h"
#include "widgets/util/helper/helper_edit.h"

namespace helper_edit_test {
namespace {

// Records what reaches the program's two error hooks, and puts back the hooks it found.
class HelperEditTest : public ::testing::Test
{
protected:
    HelperEditTest() : m_archive(Korvel::archiveErrorHook), m_unknown(Korvel::unknownErrorHook)
    {
        Korvel::archiveErrorHook = [this](const QString& text, const Archive::archive_exception& error) {
            reports << QStringLiteral("archive %1 %2").arg(text).arg(error.code());
        };
        Korvel::unknownErrorHook = [this](const QString& text) { reports << QStringLiteral("unknown %1").arg(text); };
    }
    ~HelperEditTest() override
    {
        Korvel::archiveErrorHook = m_archive;
        Korvel::unknownErrorHook = m_unknown;
    }

    QStringList reports;

private:
    decltype(Korvel::archiveErrorHook) m_archive;
    decltype(Korvel::unknownErrorHook) m_unknown;
};

TEST_F(HelperEditTest, AFailureGoesToTheHookOfItsKindUnderTheOperationsTextAndNoFurther)
{
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool ran;
        QStringList reports;
    } rows[] = {
        {"stored", [] {}, true, {}},
        {"archive error", [] { throw Archive::archive_exception(Archive::ErrorCode::NotRecordingEdits); }, false,
         {QStringLiteral("archive Create tags 33")}},
        {"other error", [] { throw std::runtime_error("lost"); }, false, {QStringLiteral("unknown Create tags")}},
        {"anything thrown", [] { throw 7; }, false, {QStringLiteral("unknown Create tags")}},
    };
    for (const auto& row : rows) {
        reports.clear();
        bool ran = false;
        EXPECT_NO_THROW(ran = runHelperEdit(QStringLiteral("Create tags"), row.change)) << row.name;
        EXPECT_EQ(ran, row.ran) << row.name;
        EXPECT_EQ(reports, row.reports) << row.name;
    }
}

TEST_F(HelperEditTest, WithoutHooksAFailureIsSwallowedAllTheSame)
{
    Korvel::archiveErrorHook = nullptr;
    Korvel::unknownErrorHook = nullptr;
    EXPECT_FALSE(runHelperEdit(QStringLiteral("Create tags"), [] { throw Archive::archive_exception(1); }));
    EXPECT_FALSE(runHelperEdit(QStringLiteral("Create tags"), [] { throw std::logic_error("x"); }));
}

} // namespace
} // namespace helper_edit_test
