#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

class QSvgRenderer;

// Reads the plan's pictures of `paths` (resource paths of the theme in force) into the
// renderers of the same positions; a path the theme does not hold leaves its renderer null.
void loadPlanPictures(std::span<const char* const> paths, std::span<std::unique_ptr<QSvgRenderer>> into);

// The plan pictures of the station models that have one (model kinds 111, 112 and 113),
// read from the theme's images. The engine owns the one set and loads it again whenever the
// theme changes; the plan items read it while they paint.
class StationPlanPictures
{
public:
    StationPlanPictures();
    ~StationPlanPictures();
    StationPlanPictures(const StationPlanPictures&) = delete;
    StationPlanPictures& operator=(const StationPlanPictures&) = delete;

    // (Re)reads every picture from the "ovnr:" search path of the theme in force; a picture
    // the path does not hold leaves its kind without one.
    void load();
    // Null for other kinds and for a kind whose picture was not found.
    QSvgRenderer* picture(int modelKind) const;

private:
    std::array<std::unique_ptr<QSvgRenderer>, 3> m_pictures;
};
