/*
 * Triggers the fixture's RDM action and reads from the helper it opens which fixture that helper
 * works on. The trigger does not return until the helper closes, so a timer started beforehand
 * looks for the helper among the application's widgets and rejects it.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

#include "fixture_property_test_support.h"
#include "widgets/edit_rdm_uids_page.h"

namespace fixture_rdm_uids_action_test {

using FixtureRdmUidsActionTest = fixture_property_test::FixturePropertyTest;

TEST_F(FixtureRdmUidsActionTest, TheFixturesRdmActionOpensTheHelperOnThatFixture)
{
    const Archive::ObjectId fixture = place({20, 30});
    selectFixtures({fixture});
    // Still -1 at the end if the timer met no helper, which fails the comparison.
    int shownFixture = -1;
    // The helper runs in its own event loop; it is cancelled from inside that loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* helper = qobject_cast<EditRdmUidsHelper*>(widget)) {
                poll.stop();
                shownFixture = helper->uidsPage()->model().fixtureId();
                helper->reject();
                return;
            }
        }
    });
    poll.start(5);
    model().action(FixturePropertyModel::EditRdmDeviceIdsAction)->trigger();
    EXPECT_EQ(shownFixture, int(fixture));
}

} // namespace fixture_rdm_uids_action_test
