/*
 * Checks that the handler keeps messages in order of arrival with their annotations, and that its
 * list can be copied out and used on its own.
 */
#include <gtest/gtest.h>

#include "fixture_library/annotated_message_handler.h"

TEST(MultipleAnnotatedMessageHandlerTest, KeepsEveryMessageInOrderWithItsAnnotation)
{
    MultipleAnnotatedMessageHandler handler;
    EXPECT_TRUE(handler.messages().empty());

    AnnotatedMessageHandler& sink = handler;
    sink.reportAnnotated(QStringLiteral("first"), QVariant(7));
    sink.report(QStringLiteral("same"));
    sink.report(QStringLiteral("same"));

    const auto& messages = handler.messages();
    // Stops the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].first, QStringLiteral("first"));
    EXPECT_EQ(messages[0].second.toInt(), 7);
    // Identical messages are both kept; one without an annotation has an invalid one.
    EXPECT_EQ(messages[1].first, QStringLiteral("same"));
    EXPECT_FALSE(messages[1].second.isValid());
    EXPECT_EQ(messages[2].first, QStringLiteral("same"));
}

TEST(MultipleAnnotatedMessageHandlerTest, TheListOutlivesTheHandlerAsACopy)
{
    AnnotatedMessageList kept;
    {
        MultipleAnnotatedMessageHandler handler;
        handler.report(QStringLiteral("kept"));
        // Copied while the handler lives and read after its destruction, so the copy must own its
        // messages.
        kept = handler;
    }
    ASSERT_EQ(kept.messages().size(), 1u);
    EXPECT_EQ(kept.messages()[0].first, QStringLiteral("kept"));
}
