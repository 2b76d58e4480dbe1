#include "ru_dev/plan/plan_feedback_resources.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>

#include "output/fixture_definition_vocabulary.h"

namespace plan_feedback_resources_detail {

// The file kinds a gobo picture may come as, tried in this order.
constexpr const char* PICTURE_SUFFIXES[] = {".png", ".svg", ".jpg", ".jpeg", ".bmp"};

// The rotation words of the fixture definitions' range keywords ("<>", ">>", "<<", entries
// 8, 6 and 7) after a blank, in the order of the overlays; made once, so that a lookup
// builds no text.
const std::array<QString, PlanFeedbackResources::OVERLAY_COUNT>& rotationSuffixes()
{
    static const std::array<QString, PlanFeedbackResources::OVERLAY_COUNT> suffixes = {
        QLatin1Char(' ') + definitionRangeModeWord(8),
        QLatin1Char(' ') + definitionRangeModeWord(6),
        QLatin1Char(' ') + definitionRangeModeWord(7),
    };
    return suffixes;
}

// A gobo's file in the folder: the name with one of the picture suffixes, as a plain file
// inside the folder (a gobo name is a range label from a definition file, outside input).
QString pictureFileIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return {};
    for (const char* suffix : PICTURE_SUFFIXES) {
        const QFileInfo info(folder + QLatin1Char('/') + name + QLatin1String(suffix));
        if (info.isFile() && !info.isSymLink())
            return info.filePath();
    }
    return {};
}

// One rotation's mark: an arc around the disc's rim with an arrow head at one end (the
// forward and backward turns) or at both (the oscillation).
QImage drawOverlay(int overlay, const QColor& colour)
{
    const int size = PlanFeedbackResources::GOBO_SIZE;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = size / 16.0;
    const QRectF arc = QRectF(0, 0, size, size).adjusted(pen * 1.5, pen * 1.5, -pen * 1.5, -pen * 1.5);
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    // A quarter turn across the top, from 135 to 45 degrees (Qt counts counter-clockwise).
    const double from = 135.0;
    const double span = -90.0;
    painter.drawArc(arc, int(from * 16), int(span * 16));
    const QPointF centre = arc.center();
    const double radius = arc.width() / 2;
    const auto head = [&](double degrees, double direction) {
        const double a = degrees * M_PI / 180.0;
        const QPointF tip(centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a));
        // The tangent there, pointing the way the arc runs.
        const QPointF along(direction * std::sin(a), direction * std::cos(a));
        const QPointF across(-along.y(), along.x());
        const double length = pen * 2.5;
        QPainterPath arrow;
        arrow.moveTo(tip + along * length * 0.6);
        arrow.lineTo(tip - along * length * 0.4 + across * length * 0.6);
        arrow.lineTo(tip - along * length * 0.4 - across * length * 0.6);
        arrow.closeSubpath();
        painter.fillPath(arrow, colour);
    };
    const double end = from + span;
    if (overlay == PlanFeedbackResources::Forward || overlay == PlanFeedbackResources::Oscillating)
        head(end, 1.0);
    if (overlay == PlanFeedbackResources::Backward || overlay == PlanFeedbackResources::Oscillating)
        head(from, -1.0);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage drawDisc()
{
    const int size = PlanFeedbackResources::GOBO_SIZE;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(0, 0, size, size));
    painter.end();
    return image;
}

// The base picture with the overlay's visible pixels on top: each takes the overlay's
// colour and the larger of the two alphas.
QPixmap overlaid(const QPixmap& base, const QImage& overlay)
{
    QImage image = base.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage top = overlay.convertToFormat(QImage::Format_ARGB32);
    const int width = std::min(image.width(), top.width());
    const int height = std::min(image.height(), top.height());
    for (int y = 0; y < height; ++y) {
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* source = reinterpret_cast<const QRgb*>(top.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(source[x]);
            if (alpha == 0)
                continue;
            target[x] = qRgba(qRed(source[x]), qGreen(source[x]), qBlue(source[x]), std::max(alpha, qAlpha(target[x])));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace plan_feedback_resources_detail

using namespace plan_feedback_resources_detail;

void PlanFeedbackResources::setFolders(const QString& system, const QString& user, const QString& downloads)
{
    systemGoboFolder = system;
    userGoboFolder = user;
    downloadsGoboFolder = downloads;
    forget();
    // Marks in the colour the plan selects with, so that they stand out from the picture.
    const QColor mark = QGuiApplication::palette().color(QPalette::Highlight);
    for (int i = 0; i < OVERLAY_COUNT; ++i)
        overlays[size_t(i)] = drawOverlay(i, mark);
    disc = drawDisc();
}

void PlanFeedbackResources::forget()
{
    pictureFiles.clear();
    pixmaps.clear();
    rotated.clear();
}

std::pair<QStringView, int> PlanFeedbackResources::splitRotation(QStringView name)
{
    const auto& suffixes = rotationSuffixes();
    for (int i = 0; i < OVERLAY_COUNT; ++i) {
        const QString& suffix = suffixes[size_t(i)];
        if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseSensitive))
            return {name.chopped(suffix.size()), i};
    }
    return {QStringView(), -1};
}

QPixmap PlanFeedbackResources::loadPicture(const QString& file) const
{
    QImageReader reader(file);
    const QSize size = reader.size();
    // Vector pictures are drawn at the gobo's size, pixel pictures scaled down to it.
    if (size.isValid())
        reader.setScaledSize(size.scaled(GOBO_SIZE, GOBO_SIZE, Qt::KeepAspectRatio));
    const QImage read = reader.read();
    if (read.isNull())
        return {};
    QImage picture(GOBO_SIZE, GOBO_SIZE, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage scaled = read.size() == QSize(GOBO_SIZE, GOBO_SIZE) || !read.size().isValid()
                              ? read
                              : read.scaled(GOBO_SIZE, GOBO_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(QPointF((GOBO_SIZE - scaled.width()) / 2.0, (GOBO_SIZE - scaled.height()) / 2.0), scaled);
    if (!disc.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, disc);
    }
    painter.end();
    return QPixmap::fromImage(picture.convertToFormat(QImage::Format_ARGB32));
}

const QPixmap& PlanFeedbackResources::picture(const QString& name)
{
    static const QPixmap none;
    if (const auto found = pixmaps.find(name); found != pixmaps.end())
        return found->second;
    if (const auto found = rotated.find(name); found != rotated.end())
        return found->second;
    if (name.isEmpty())
        return none;
    const auto [base, overlay] = splitRotation(name);
    if (overlay < 0)
        return none;
    const auto found = pixmaps.find(base);
    if (found == pixmaps.end())
        return none;
    return rotated.emplace(name, overlaid(found->second, overlays[size_t(overlay)])).first->second;
}

void PlanFeedbackResources::prepare(const std::vector<QString>& names)
{
    const auto loadOwn = [this](const QString& name) -> const QPixmap* {
        if (const auto found = pixmaps.find(name); found != pixmaps.end())
            return &found->second;
        if (pictureFiles.find(name) != pictureFiles.end())
            return nullptr;
        QString file;
        for (const QString* folder : {&systemGoboFolder, &userGoboFolder, &downloadsGoboFolder}) {
            file = pictureFileIn(*folder, name);
            if (!file.isEmpty())
                break;
        }
        pictureFiles.emplace(name, file);
        if (file.isEmpty())
            return nullptr;
        QPixmap picture = loadPicture(file);
        if (picture.isNull())
            return nullptr;
        return &pixmaps.emplace(name, std::move(picture)).first->second;
    };
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const auto [base, overlay] = splitRotation(name);
        if (overlay < 0 || pixmaps.find(name) != pixmaps.end()) {
            loadOwn(name);
            continue;
        }
        if (loadOwn(base.toString()))
            picture(name);
    }
}
