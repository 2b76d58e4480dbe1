#include <gtest/gtest.h>

#include <QBuffer>
#include <QSignalSpy>

#include "archive/edit_context.h"
#include "kinet_library/kinet_power_supply_library.h"
#include "kinet_library/kinet_roles.h"
#include "kinet_test_support.h"
#include "output/free_user_numbers.h"

namespace {

QString nameAt(const QAbstractItemModel& model, int row)
{
    return model.data(model.index(row, 0)).toString();
}

void loadText(KinetPowerSupplyLibrary& library, const QByteArray& text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    library.load(buffer);
}

TEST(KinetPowerSupplyLibrary, BuiltInTable)
{
    KinetPowerSupplyLibrary library;
    kinet_test::attachTester(&library);
    ASSERT_EQ(library.rowCount(), 26);
    EXPECT_EQ(nameAt(library, 0), QStringLiteral("PDS-150e"));

    const QModelIndex mpc8 = library.find(QStringLiteral("MPC8"));
    ASSERT_TRUE(mpc8.isValid());
    EXPECT_EQ(mpc8.data(KinetRole::PortCountRole), QVariant(8u));
    EXPECT_EQ(mpc8.data(KinetRole::ProtocolVersionRole), QVariant(3));
    EXPECT_EQ(mpc8.data(KinetRole::ChromasicRole), QVariant(false));
    EXPECT_EQ(mpc8.data(KinetRole::NameRole).toString(), QStringLiteral("MPC8"));
    EXPECT_FALSE(mpc8.data(KinetRole::IpAddressRole).isValid());

    struct Row
    {
        uint16_t prefix;
        const char* name; // null: not found
    };
    const Row rows[] = {
        {0x700A, "Accent Compact"},       {0x7000, "Accent Compact"},  {0x7010, "Luminous Textile Panel"},
        {0x70FF, "Luminous Textile Panel"}, {0x7100, nullptr},         {0x6200, "sPDS-480ca 7.5V"},
        {0x4F00, "sPDS-480ca 7.5V"},      {0x7500, "PDS-150e"},        {0xFD5A, "Multi-Protocol Converter"},
        {0x0000, nullptr},
    };
    for (const Row& row : rows) {
        const QModelIndex found = library.findBySerialPrefix(row.prefix);
        EXPECT_EQ(found.isValid() ? nameAt(library, found.row()) : QString(),
                  row.name ? QString::fromLatin1(row.name) : QString())
            << std::hex << row.prefix;
    }
    EXPECT_EQ(library.find(QStringLiteral("PDS 150E")).row(), 0);
    EXPECT_EQ(KinetPowerSupplyLibrary::normalisedName(QStringLiteral("PDS-60ca 24V DMX/Ethernet")),
              QStringLiteral("pds60ca24vdmxethernet"));
}

TEST(KinetPowerSupplyLibrary, LinesThatDoNotFitAreSkipped)
{
    KinetPowerSupplyLibrary library(QStringLiteral(":/no/such/table.txt"));
    EXPECT_EQ(library.rowCount(), 0);

    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg
            && (text.contains(QStringLiteral("line 4 skipped")) || text.contains(QStringLiteral("line 8 skipped"))))
            ++warnings;
    });
    loadText(library, "// comment\r\n"
                      "\"A-1\", 2, 2, 1, 0x1000-0x1002\r\n"
                      "\"Three\", 1, 1\r\n"
                      "\"Broken, 1, 1, 0, 0x2000\r\n"       // unbalanced quote
                      "\"a 1\", 4, 4, 0, 0x3000\r\n"         // the same name written differently
                      "\r\n"
                      "\"Comma, inside\", 3, x, 0, 0x1002\r\n" // takes prefix 0x1002 over; bad number reads 0
                      "\"Trailing\", 1, 1, 0 \\\r\n");       // an escape at the end
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 2);
    ASSERT_EQ(library.rowCount(), 2);
    EXPECT_EQ(nameAt(library, 0), QStringLiteral("A-1"));
    EXPECT_EQ(nameAt(library, 1), QStringLiteral("Comma, inside"));
    EXPECT_EQ(library.index(1).data(KinetRole::ProtocolVersionRole), QVariant(0));
    EXPECT_EQ(library.findBySerialPrefix(0x1001).row(), 0);
    EXPECT_EQ(library.findBySerialPrefix(0x1002).row(), 1);
    EXPECT_FALSE(library.findBySerialPrefix(0x3000).isValid());
    EXPECT_FALSE(library.findBySerialPrefix(0x2000).isValid());
}

TEST(KinetPowerSupplyLibrary, SortProxyUsesNaturalOrder)
{
    KinetPowerSupplyLibrary library;
    KinetPowerSupplyLibrarySortProxy proxy;
    proxy.setSourceModel(&library);
    kinet_test::attachTester(&proxy);
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << nameAt(proxy, row);
    EXPECT_LT(names.indexOf(QStringLiteral("sPDS-480ca 12V")), names.indexOf(QStringLiteral("sPDS-480ca 24V")));
    EXPECT_LT(names.indexOf(QStringLiteral("PDS-60ca 7.5V DMX/Ethernet")),
              names.indexOf(QStringLiteral("PDS-60ca 12V DMX/Ethernet")));
}

TEST(KinetPowerSupplyLibrary, ProjectTypesComeAndGo)
{
    kinet_test::CurrentProject project;
    {
        FreeUserNumbers pool(80);
        Archive::EditContext context;
        KinetPowerSupply::create({QStringLiteral("PDS-150e"), 1, 1, false}, 1, QString(), 0x0A000001, pool);
        KinetPowerSupply::create({QStringLiteral("Custom Box"), 5, 3, true}, 2, QString(), 0x0A000002, pool);
        KinetPowerSupply::create({QStringLiteral("custom-box"), 5, 3, true}, 3, QString(), 0x0A000003, pool);
        context.commit();
    }
    KinetPowerSupplyLibrary library;
    kinet_test::attachTester(&library);
    QSignalSpy inserted(&library, &QAbstractItemModel::rowsInserted);
    library.addProjectTypes();
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(library.rowCount(), 27);
    const QModelIndex custom = library.find(QStringLiteral("CUSTOM BOX"));
    ASSERT_TRUE(custom.isValid());
    EXPECT_EQ(custom.row(), 26);
    EXPECT_EQ(custom.data(KinetRole::PortCountRole), QVariant(5u));

    library.removeProjectTypes();
    EXPECT_EQ(library.rowCount(), 26);
    EXPECT_FALSE(library.find(QStringLiteral("Custom Box")).isValid());
    library.removeProjectTypes();
    EXPECT_EQ(library.rowCount(), 26);
}

} // namespace
