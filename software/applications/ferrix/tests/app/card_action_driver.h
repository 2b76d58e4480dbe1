#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPoint>
#include <QtTest/QTest>

#include "appengine/style/zelvo_style.h"
#include "widgets/style/card_style.h"

// A click on one of a card's row actions (the settings button at the right end of an enabled
// integration's card), where the style draws it.
namespace card_action_driver {

template <class Card>
void clickRowAction(Card& card, int id)
{
    const CardStyle style = card.filledCardStyle();
    QPoint at;
    for (int x = card.width() - 1; x > 0 && at.isNull(); --x) {
        if (ZelvoStyle::hitTestRowAction(style, QPoint(x, card.height() / 2)).first == id)
            at = QPoint(x, card.height() / 2);
    }
    ASSERT_FALSE(at.isNull()) << "the card shows no action " << id;
    QTest::mouseClick(&card, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

} // namespace card_action_driver
