#pragma once

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/net_frame.h"
#include "node_controller_test_support.h"
#include "output/controller.h"
#include "scratch_project_database.h"

namespace dali_test {

constexpr Archive::ObjectId INTERFACE_ID = 3;

// The fake controller (model 7) in a project of its own: a Controller object that names
// it carries DALI interface 3 on line 0; the table has the fake connected.
class DaliProjectFixture : public node_test::NodeControllerFixture
{
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        NodeControllerFixture::SetUp();
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        controllerId = addController(7, fake.key().identifier());
        UsageTracker::addDaliInterfaceProvider(int32_t(INTERFACE_ID),
                                               DaliInterfaceProvider{19, int32_t(controllerId), 0});
        context.commit();
    }

    // In the caller's edit context.
    static Archive::ObjectId addController(uint8_t kind, const QString& serial)
    {
        auto controller = Archive::create<Controller>();
        controller->setKind(kind);
        controller->setSerialNumber(serial);
        return controller->objectId();
    }

    QList<QByteArray> daliCommands(uint8_t recordKind) const
    {
        QList<QByteArray> result;
        for (const QByteArray& frame : framesOfKind(fake, NetMessage::DALI_COMMAND)) {
            if (frame.size() > 14 && uint8_t(frame[14]) == recordKind)
                result.append(frame);
        }
        return result;
    }

    Archive::ObjectId controllerId = 0;
};

} // namespace dali_test
