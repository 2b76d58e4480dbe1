#pragma once

#include <array>
#include <memory>

class QSvgRenderer;

// The plan pictures of the station models that have one (model kinds 111, 112 and 113),
// each set once the model's picture is loaded. The engine owns the one set; the plan items
// read it while they paint.
class StationPlanPictures
{
public:
    StationPlanPictures();
    ~StationPlanPictures();
    StationPlanPictures(const StationPlanPictures&) = delete;
    StationPlanPictures& operator=(const StationPlanPictures&) = delete;

    // Null for other kinds and while none is set.
    QSvgRenderer* picture(int modelKind) const;
    // Ignored for a kind that has no plan picture.
    void setPicture(int modelKind, std::unique_ptr<QSvgRenderer> picture);

private:
    std::array<std::unique_ptr<QSvgRenderer>, 3> m_pictures;
};
