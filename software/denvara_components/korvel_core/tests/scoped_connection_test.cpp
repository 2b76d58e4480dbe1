#include "core/scoped_connection.h"

#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QObject>

namespace scoped_connection_test {

TEST(ScopedConnection, AssignEndsTheHeldConnection)
{
    QObject sender;
    int first = 0;
    int second = 0;
    {
        ScopedConnection holder;
        holder.assign(QObject::connect(&sender, &QObject::objectNameChanged, [&] { ++first; }));
        sender.setObjectName(QStringLiteral("a"));
        EXPECT_EQ(first, 1);

        EXPECT_EQ(&holder.assign(QObject::connect(&sender, &QObject::objectNameChanged, [&] { ++second; })), &holder);
        sender.setObjectName(QStringLiteral("b"));
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
        EXPECT_TRUE(bool(holder.connection()));
    }
    // The holder's end ends its connection too.
    sender.setObjectName(QStringLiteral("c"));
    EXPECT_EQ(second, 1);
}

TEST(ScopedConnection, AConnectionThatHasAlreadyEndedIsLeftAlone)
{
    ScopedConnection holder;
    int calls = 0;
    {
        auto sender = std::make_unique<QObject>();
        holder.assign(QObject::connect(sender.get(), &QObject::objectNameChanged, [&] { ++calls; }));
    }
    EXPECT_FALSE(bool(holder.connection()));

    QObject other;
    const QMetaObject::Connection kept = QObject::connect(&other, &QObject::objectNameChanged, [&] { ++calls; });
    QObject::disconnect(kept);
    holder.assign(kept);
    holder.assign(QMetaObject::Connection());
    other.setObjectName(QStringLiteral("x"));
    EXPECT_EQ(calls, 0);
}

} // namespace scoped_connection_test
