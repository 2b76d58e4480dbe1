#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

// A centred, wrapping page title in the title font.
class ZelvoTitleLabel : public QLabel
{
public:
    explicit ZelvoTitleLabel(QWidget* parent = nullptr);
};

// A centred, wrapping subtitle in the subtitle font.
class ZelvoSubtitleLabel : public QLabel
{
public:
    explicit ZelvoSubtitleLabel(QWidget* parent = nullptr);
};

// A title over a subtitle. Either can be made to take no space while its text is empty.
class ZelvoHeaderLabel : public QWidget
{
public:
    enum HideFlag
    {
        HideEmptyTitle = 1,
        HideEmptySubtitle = 2,
    };

    explicit ZelvoHeaderLabel(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Sets (on) or clears the flags given; the other flags stay as they were.
    void setHideWhenEmpty(int flags, bool on);
    int hideWhenEmpty() const { return m_hideWhenEmpty; }

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    ZelvoSubtitleLabel* subtitleLabel() const { return m_subtitle; }

private:
    void updateVisibility();

    ZelvoTitleLabel* m_title;
    ZelvoSubtitleLabel* m_subtitle;
    int m_hideWhenEmpty = 0;
};
