#include <gtest/gtest.h>

#include <QtCore/QJsonObject>

#include "processor/proxy_message_framing.h"

namespace proxy_message_framing_test {

using namespace ProxyMessageFraming;

TEST(ProxyMessageFraming, CompactDocumentThenCrLf)
{
    EXPECT_EQ(QByteArray(proxyMessageTerminator), QByteArray("\r\n"));
    EXPECT_EQ(proxyMessageTerminatorLength, 2u);
    const QJsonDocument document(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("ping")}, {QStringLiteral("id"), 7}});
    EXPECT_EQ(encode(document), QByteArray("{\"cmd\":\"ping\",\"id\":7}\r\n"));
    QByteArray buffer = encode(document);
    const auto message = takeMessage(buffer);
    ASSERT_TRUE(message && message->isValid());
    EXPECT_EQ(message->document, document);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(ProxyMessageFraming, TwoMessagesInOneReadAndOneSplitAcrossTwo)
{
    QByteArray buffer("{\"a\":1}\r\n{\"b\":2}\r\n{\"c\":");
    const auto first = takeMessage(buffer);
    const auto second = takeMessage(buffer);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->document.object().value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(second->document.object().value(QStringLiteral("b")).toInt(), 2);
    EXPECT_FALSE(takeMessage(buffer).has_value()) << "the third has no terminator yet";
    EXPECT_EQ(buffer, QByteArray("{\"c\":"));

    buffer += "3}\r";
    EXPECT_FALSE(takeMessage(buffer).has_value()) << "half a terminator is none";
    buffer += "\n";
    const auto third = takeMessage(buffer);
    ASSERT_TRUE(third && third->isValid());
    EXPECT_EQ(third->document.object().value(QStringLiteral("c")).toInt(), 3);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(ProxyMessageFraming, ABadMessageIsDroppedWithItsError)
{
    QByteArray buffer("not json\r\n{\"ok\":true}\r\n");
    const auto bad = takeMessage(buffer);
    ASSERT_TRUE(bad.has_value());
    EXPECT_FALSE(bad->isValid());
    const auto good = takeMessage(buffer);
    ASSERT_TRUE(good && good->isValid());
    EXPECT_TRUE(good->document.object().value(QStringLiteral("ok")).toBool());
}

} // namespace proxy_message_framing_test
