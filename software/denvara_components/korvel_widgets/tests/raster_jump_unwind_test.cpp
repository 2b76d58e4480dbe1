// Qt's raster engine fills an antialiased path band by band, and when a band's cells outgrow
// its pool it jumps back (a checked longjmp) to split the band. The thread sanitizer keeps a
// stack of its own of our functions, which that jump must leave as it was: a frame left on it
// at each jump grows it without end over a window test, every allocation then stores a new
// and longer copy of it, and the run slows down and fills the memory.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

#include "sanitizer_stack.h"

namespace raster_jump_unwind_test {

TEST(RasterPoolJumpsDeathTest, LeaveTheSanitizersStackAsItWas)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "only the thread sanitizer keeps a stack of its own";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A self-crossing outline of four hundred edges in a small image: its cells
            // outgrow the raster pool of a band many times.
            QPainterPath outline;
            outline.moveTo(0, 0);
            for (int i = 0; i < 400; ++i)
                outline.lineTo((i * 37) % 64, (i * 53) % 64);
            QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                painter.drawPath(outline);
            }
            QImage blank(image.size(), image.format());
            blank.fill(Qt::transparent);
            if (image == blank)
                std::exit(1);
            std::exit(korvel::test::raceOnPurpose());
        },
        testing::ExitedWithCode(66), korvel::test::RACE_CALLED_FROM_THE_TEST_BODY_ALONE);
#endif
}

} // namespace raster_jump_unwind_test
