#include <benchmark/benchmark.h>

#include <memory>

#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "appengine/compiled_resources.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "appengine/style/zelvo_app_theme.h"
#include "gui_application.h"
#include "theme_preferences.h"

namespace card_row_list_benchmark {

constexpr int rowCount = 10000;

// Two-line rows with an icon, a subtitle, a stripe and three action buttons.
class RowDelegate : public AbstractZelvoItemDelegate
{
public:
    RowDelegate()
    {
        secondTextRole = Qt::UserRole;
        card.flags = CardStyle::Decoration | CardStyle::DetailedText | CardStyle::LeftColourTag | CardStyle::Arrow;
        const int enabled = QStyle::State_Enabled;
        card.actions = {{1, ZelvoAppTheme::icon(QStringLiteral("edit")), enabled},
                        {2, ZelvoAppTheme::icon(QStringLiteral("delete")), enabled},
                        {3, ZelvoAppTheme::icon(QStringLiteral("settings")), 0}};
        card.leftBrush = QColor(0x30, 0x90, 0xd0);
    }
    void updateStyleOption(CardStyle&, const QModelIndex&) const override {}
    int defaultWidth(const QStyleOptionViewItem&, const QModelIndex&) const override { return 400; }
};

void BM_CardRowListPageRepaint(benchmark::State& state)
{
    ensureGuiApplication();
    registerCompiledResources();
    ThemePreferences preferences;
    ZelvoAppTheme theme(&preferences);

    const QIcon icons[] = {ZelvoAppTheme::icon(QStringLiteral("scenes")), ZelvoAppTheme::icon(QStringLiteral("spaces")),
                           ZelvoAppTheme::icon(QStringLiteral("fixtures"))};
    QStandardItemModel model;
    for (int i = 0; i < rowCount; ++i) {
        auto* item = new QStandardItem(icons[i % 3], QStringLiteral("Scene %1 of the ground floor").arg(i + 1));
        item->setData(QStringLiteral("%1 fixtures, fade %2 s").arg(i % 40).arg(i % 7), Qt::UserRole);
        model.appendRow(item);
    }
    RowDelegate delegate;
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setUniformItemSizes(true);
    view.setIconSize(QSize(24, 24));
    view.resize(420, 700);
    view.show();
    QWidget* viewport = view.viewport();
    QImage page(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.verticalScrollBar();

    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        viewport->render(&page);
        benchmark::DoNotOptimize(page.constBits());
    }
    state.SetLabel("one full page of card rows per iteration");
}
BENCHMARK(BM_CardRowListPageRepaint)->Unit(benchmark::kMillisecond);

} // namespace card_row_list_benchmark
