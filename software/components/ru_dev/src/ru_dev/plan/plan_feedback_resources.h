#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

// What the plan's feedback shows besides the engine's values: the pictures of gobos and
// wheel slots by name, and the marks laid over a slot that rotates. The application engine
// owns it for its whole life, created empty, and gives it the fixture library's gobo
// folders. The feedback elements of a fixture ask for the pictures of its wheel slots when
// they are built (prepare), so that a refresh only looks pictures up by name: a lookup
// never allocates, and a rotating slot's picture is composed once. GUI thread only.
struct PlanFeedbackResources
{
    // The overlays, in the order of the rotation words "<>", ">>" and "<<".
    enum Overlay
    {
        Oscillating = 0,
        Forward = 1,
        Backward = 2,
        OVERLAY_COUNT = 3,
    };
    // The side of every picture and overlay, in pixels.
    static constexpr int GOBO_SIZE = 64;

    // The gobo folders of the system library, the user's library and the downloads; a name
    // is looked for in that order.
    QString systemGoboFolder;
    QString userGoboFolder;
    QString downloadsGoboFolder;

    // The picture file each prepared name was found in, empty when none was: each name is
    // looked for on disk once.
    std::map<QString, QString, std::less<>> pictureFiles;
    // The picture of each gobo that has a file, cut to the gobo's disc.
    std::map<QString, QPixmap, std::less<>> pixmaps;
    // The picture of each rotating slot (a base name, a blank and a rotation word): its
    // base's picture with the rotation's overlay on top.
    std::map<QString, QPixmap, std::less<>> rotated;

    // The marks of the three rotations, and the disc a gobo picture is cut to; all of
    // GOBO_SIZE, drawn by setFolders.
    std::array<QImage, OVERLAY_COUNT> overlays;
    QImage disc;

    // Takes the folders, forgets every picture and draws the overlays and the disc.
    void setFolders(const QString& system, const QString& user, const QString& downloads);
    // Forgets the pictures, so that the next prepare reads the folders again.
    void forget();
    // Loads the pictures of the slot names not prepared yet: a name's own file, or for a
    // name that ends in a rotation word its base's file and the composed picture.
    void prepare(const std::vector<QString>& names);
    // The picture of the slot name: its own, or for a rotating slot whose base has one the
    // composed picture (made once and kept); a shared null pixmap otherwise. Looking up a
    // name allocates nothing.
    const QPixmap& picture(const QString& name);
    // The picture of one gobo file, scaled into GOBO_SIZE and cut to the disc; null when the
    // file cannot be read.
    QPixmap loadPicture(const QString& file) const;

    // A slot name split into its base and the overlay of its rotation word (" <>", " >>",
    // " <<"); -1 and an empty base for a name without one.
    static std::pair<QStringView, int> splitRotation(QStringView name);
};
