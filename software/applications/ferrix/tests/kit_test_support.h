#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include "appengine/style/zelvo_style.h"
#include "review_pictures.h"
#include "theme_test_support.h"
#include "widgets/style/card_style.h"

namespace kit_test {

// Runs the body once in the dark and once in the light theme, with the theme's name; the
// process's look is put back afterwards.
template <class Body>
void forEachTheme(Body body)
{
    const theme_test::ThemeStateGuard guard;
    theme_test::MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);
    for (const char* name : {"dark", "light"}) {
        preferences.setValue(0, QString::fromLatin1(name));
        body(QString::fromLatin1(name));
    }
}

// What a widget paints, without the window background behind it, at one image pixel per
// logical pixel whatever the screen's scale, so that tests can probe pixels at logical
// positions.
inline QImage renderAtUnitScale(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// What the widget paints at a device pixel ratio, for review by eye.
inline QImage renderAt(QWidget* widget, qreal ratio)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

// A card as the application style draws it onto a transparent image of its rect's size.
inline QImage renderCard(const CardStyle& card)
{
    QImage image(card.rect.toAlignedRect().size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ZelvoStyle::drawItemRow(&painter, card);
    return image;
}

// A card in the application's look of the theme in force.
inline CardStyle themedCard(int kind, const QRectF& rect)
{
    CardStyle card;
    card.kind = kind;
    card.rect = rect;
    card.style = ZelvoStyle::current();
    card.palette = QApplication::palette();
    card.state = QStyle::State_Enabled;
    return card;
}

// "<name>_<theme>", with "_x<factor>" when QT_SCALE_FACTOR scales the screen.
inline QString pictureName(const QString& name, const QString& theme)
{
    QString result = name + QLatin1Char('_') + theme;
    const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR");
    if (!factor.isEmpty() && factor != QLatin1String("1"))
        result += QStringLiteral("_x") + factor;
    return result;
}

// Shows the window and makes it the active one, so that focus moves as it does for a user.
inline bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline void saveWidgetPicture(QWidget* widget, const QString& name, const QString& theme)
{
    korvel::test::saveReviewPicture(widget, pictureName(name, theme));
}

} // namespace kit_test
