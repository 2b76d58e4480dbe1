/*
 * Checks the command that stores a processor pairing in the project's BrevanConfigData singleton.
 * SetUp stores one known configuration, and the tests push commands through an UndoManager and
 * read the result back from the archive. The configuration() helper folds the stored fields into
 * one string, so states before and after a push, undo or redo can be compared whole. The last test
 * also captures Qt's log to follow where the private key ends up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "narv_test_support.h"
#include "appengine_test_support.h"
#include "helper_context_test_support.h"
#include "commands/set_brevan_processor_pairing_command.h"
#include "integrations/brevan_config_data.h"
#include "processor/narv_objects.h"
#include "ru_dev/commands/command_usage_tracking.h"

namespace set_brevan_processor_pairing_command_test {
namespace {

using narv_test::testPairing;

// Every message Qt's log would carry while it is installed.
class CapturedLog
{
public:
    // qInstallMessageHandler returns the handler it replaces. It is kept so that the destructor
    // can put it back; the handler belongs to the whole process, and later tests would otherwise
    // still write into this list.
    CapturedLog() : m_previous(qInstallMessageHandler(&CapturedLog::handle)) {}
    ~CapturedLog() { qInstallMessageHandler(m_previous); }

    // Qt's handler is a plain function pointer with no room for an object, so the messages go into
    // a static list. That list outlives each CapturedLog, so a test clears it before relying on
    // it.
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler m_previous;
};

// A project with its processor configuration singleton, as every new project has.
class SetBrevanProcessorPairingCommandTest : public ::testing::Test
{
protected:
    // The starting values differ from those the tests store, so an untouched configuration can be
    // told from a written one and from one restored by undo.
    void SetUp() override
    {
        auto* config = new BrevanConfigData();
        config->pairingData = "PX-0001";
        config->pairedIdentity = QStringLiteral("before");
        appengine_test::store(BrevanConfigData::OBJECT_ID, config);
        context = std::make_unique<helper_context_test::EditingContextFixture>();
    }

    // Joins four fields into one line: after SetUp it starts with "PX-0001 | " and has "before" as
    // its third part. Printing enabled as well makes a command that switches it show up in the
    // comparison.
    static std::string configuration()
    {
        const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
        return (QString::fromUtf8(config->pairingData) + QStringLiteral(" | ") +
                QString::fromUtf8(config->clientCredentials) + QStringLiteral(" | ") + config->pairedIdentity +
                QStringLiteral(" | enabled ") + QString::number(config->enabled))
            .toStdString();
    }

    // Members are destroyed in reverse order, so the undo manager with its commands goes before
    // the editing context, and the database goes last.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    UndoManager undo;
};

TEST_F(SetBrevanProcessorPairingCommandTest, StoresTheIdentityTheCredentialsAsJsonAndTheText)
{
    const NarvPairingInfo info = testPairing("PX-0042");
    auto* command = new SetBrevanProcessorPairingCommand(info, QStringLiteral("Main processor"),
                                                         context->editing);
    // The text is read before the push: QUndoStack owns a pushed command and may delete it, as it
    // does after a merge, so the pointer is not used later.
    EXPECT_EQ(command->text(), QStringLiteral("Set Brevan Processor Pairing"));
    // The state is passed as a function, not as a string, so that it can be read afresh at each
    // comparison.
    command_test::pushAndCompareTwice(undo, command, &configuration, [&] {
        const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
        EXPECT_EQ(config->pairingData, QByteArray("PX-0042"));
        EXPECT_EQ(config->pairedIdentity, QStringLiteral("Main processor"));
        EXPECT_FALSE(config->enabled) << "pairing does not switch the integration on";
        // The stored form is the compact JSON the processor integration reads back.
        QByteArray expected;
        NarvPairingCredentials::toJson(info.authentication, expected);
        EXPECT_EQ(config->clientCredentials, expected);
        // JSON escapes line breaks inside strings, so a raw newline could only come from indented
        // formatting.
        EXPECT_FALSE(config->clientCredentials.contains('\n')) << "compact";
        NarvPairingCredentials read;
        EXPECT_TRUE(NarvPairingCredentials::fromJson(config->clientCredentials, read));
        EXPECT_EQ(read, info.authentication);
    });
}

TEST_F(SetBrevanProcessorPairingCommandTest, IncompleteCredentialsAreNotStored)
{
    // Each row spoils one part of an otherwise complete pairing. The lambdas capture nothing,
    // which lets them convert to the plain function pointer. The last row leaves the list filled
    // but puts a null certificate first, a case that a test for an empty list would not catch.
    struct Row
    {
        const char* what;
        void (*spoil)(NarvPairingInfo&);
    };
    const Row rows[] = {
        {"no identity", [](NarvPairingInfo& info) { info.processorSerial = QByteArray(); }},
        {"no key", [](NarvPairingInfo& info) { info.authentication.clientPrivateKey = QSslKey(); }},
        {"no client certificate", [](NarvPairingInfo& info) { info.authentication.clientCertificates.clear(); }},
        {"no server certificate", [](NarvPairingInfo& info) { info.authentication.serverCertificates.clear(); }},
        {"a null first certificate",
         [](NarvPairingInfo& info) { info.authentication.serverCertificates.prepend(QSslCertificate()); }},
    };
    for (const Row& row : rows) {
        NarvPairingInfo info = testPairing("PX-0042");
        row.spoil(info);
        // The push itself succeeds; only the credentials are held back.
        ASSERT_TRUE(undo.push(new SetBrevanProcessorPairingCommand(info, QStringLiteral("t"),
                                                                   context->editing))) << row.what;
        EXPECT_TRUE(Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID)->clientCredentials.isEmpty())
            << row.what;
        // Brings back the SetUp configuration, so that each row starts from the same state and not
        // from what the row before it stored.
        undo.baseStack()->undo();
    }
}

TEST_F(SetBrevanProcessorPairingCommandTest, PairingsInARowAreOneUndoStepBackToTheFirstConfiguration)
{
    const std::string before = configuration();
    ASSERT_TRUE(undo.push(new SetBrevanProcessorPairingCommand(testPairing("PX-0042"), QStringLiteral("a"),
                                                               context->editing)));
    ASSERT_TRUE(undo.push(new SetBrevanProcessorPairingCommand(testPairing("PX-0043"), QStringLiteral("b"),
                                                               context->editing)));
    const std::string last = configuration();
    // Without this difference the comparison after the undo would prove nothing.
    EXPECT_NE(last, before);
    EXPECT_EQ(undo.baseStack()->count(), 1);
    // One undo passes over PX-0042 and lands on PX-0001, because the second push was merged into
    // the first; the redo then goes straight to the PX-0043 state.
    undo.baseStack()->undo();
    EXPECT_EQ(configuration(), before);
    undo.baseStack()->redo();
    EXPECT_EQ(configuration(), last);
    // QUndoStack tries to merge only when both ids are equal and not -1, so the id must not depend
    // on the pairing.
    EXPECT_EQ(SetBrevanProcessorPairingCommand(testPairing("x"), QString(), context->editing).id(),
              SetBrevanProcessorPairingCommand(testPairing("y"), QString(), context->editing).id());
    EXPECT_NE(SetBrevanProcessorPairingCommand(testPairing("x"), QString(), context->editing).id(), -1);
}

TEST_F(SetBrevanProcessorPairingCommandTest, ThePairingStoredAlreadyOrAMissingConfigurationIsRefused)
{
    ASSERT_TRUE(undo.push(new SetBrevanProcessorPairingCommand(testPairing("PX-0042"), QStringLiteral("a"),
                                                               context->editing)));
    EXPECT_FALSE(undo.push(new SetBrevanProcessorPairingCommand(testPairing("PX-0042"), QStringLiteral("a"),
                                                                context->editing)));
    EXPECT_TRUE(undo.push(new SetBrevanProcessorPairingCommand(testPairing("PX-0042"), QStringLiteral("b"),
                                                               context->editing)))
        << "another text is a change";

    {
        // This local context hides the fixture's member of the same name. The braces end it before
        // the next push, which uses the member again.
        Archive::EditContext context;
        Archive::remove(BrevanConfigData::ARRAY_ID, Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID));
        context.commit();
    }
    EXPECT_FALSE(undo.push(new SetBrevanProcessorPairingCommand(testPairing("PX-0044"), QStringLiteral("c"),
                                                                context->editing)));
}

// The controller needs the key, so the project keeps it; nothing else may carry it: not
// the log, not the command's text on the undo stack.
TEST_F(SetBrevanProcessorPairingCommandTest, TheKeyIsNeverLoggedNorShown)
{
    const NarvPairingInfo info = testPairing("PX-0042");
    const QByteArray keyPem = info.authentication.clientPrivateKey.toPem();
    // A line of the key's body, as any form of it would carry it.
    const QString keyLine = QString::fromLatin1(keyPem.split('\n').value(1));
    // The first line of a PEM is its BEGIN header, the same for other keys of that kind, so the
    // second is taken. value(1) gives an empty string if there is none, and every string contains
    // the empty one, hence the length check.
    ASSERT_GT(keyLine.size(), 20);
    CapturedLog log;
    CapturedLog::lines().clear();
    ASSERT_TRUE(undo.push(new SetBrevanProcessorPairingCommand(info, QStringLiteral("Main"),
                                                               context->editing)));
    undo.baseStack()->undo();
    undo.baseStack()->redo();
    // One line is sought and not the whole PEM, because JSON escapes the breaks between lines.
    EXPECT_TRUE(Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID)->clientCredentials.contains(
        keyLine.toLatin1()))
        << "the project keeps the key for the controller";
    for (const QString& line : CapturedLog::lines())
        EXPECT_FALSE(line.contains(keyLine)) << line.toStdString();
    // A QUndoCommand can carry an action text that differs from its list text, so both are
    // checked.
    for (int i = 0; i < undo.baseStack()->count(); ++i) {
        EXPECT_EQ(undo.baseStack()->text(i), QStringLiteral("Set Brevan Processor Pairing"));
        EXPECT_FALSE(undo.baseStack()->command(i)->actionText().contains(keyLine));
    }
    // undoText() belongs to the command that would be undone next. After the redo above that is
    // the pairing command.
    EXPECT_FALSE(undo.baseStack()->undoText().contains(QStringLiteral("PX-0042"))) << "nor the identity";
}

} // namespace
} // namespace set_brevan_processor_pairing_command_test
